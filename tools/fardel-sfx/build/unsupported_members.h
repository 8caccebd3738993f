// What a --zip archive holds that the self-extractor cannot unpack, in
// words its user can act on: each text names the member, says what it is
// (the compression or encryption by its name and number, or ZIP64), and
// how to make an archive the program takes. The copier refuses with these
// texts (zip_copier.h), behind "IN.zip: ".
#pragma once

#include <stdint.h>

#include <string>

// A file member whose method is neither stored (0) nor deflated (8):
// bzip2, LZMA, Deflate64 and the others by name where the method has
// one, else by number; AES (99) as the encryption it is.
std::string UnsupportedMethodText(const std::string& member, uint16_t method);

// A member whose sizes or local header offset are in a ZIP64 block or
// marked 0xFFFFFFFF.
std::string Zip64MemberText(const std::string& member);

// An archive whose end records are ZIP64's (a locator in front of the end
// record, or counts and offsets marked 0xFFFF and 0xFFFFFFFF).
std::string Zip64ArchiveText();
