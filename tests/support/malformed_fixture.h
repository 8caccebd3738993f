// The small self-extracting file the malformed-file sweeps damage: a ZIP
// archive with a folder, a stored, a deflated, an encrypted deflated and
// an encrypted stored member (the last with a data descriptor), wrapped
// on the fake stub with a trailer holding every text, as the tool's build
// command wraps it (written here without the tool; the tool tests check
// that the tool makes the same bytes); and the byte ranges of its headers
// and member data.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

// The password of the encrypted members.
extern const char SweepPassword[];

struct ByteRange {
  size_t begin;
  size_t end;   // one past the last byte
  std::string what;
};

struct SweepFile {
  std::vector<uint8_t> bytes;
  std::map<std::string, std::vector<uint8_t>> files;   // member path -> content, files only
  std::vector<ByteRange> headers;   // SfxHeader, trailer, local and central headers,
                                    // encryption headers, data descriptor, end record
  std::vector<ByteRange> data;      // member data after any encryption header
  std::vector<ByteRange> localNames;   // the name fields of the local headers
  size_t commentLength = 0;            // of the ZIP comment at the file's end
};

// The archive the sweep file wraps, and the options of "fardel-sfx build"
// that, given with -o, --stub (the fake stub) and --zip (that archive),
// make the sweep file as built.
std::vector<uint8_t> SweepZip();
std::vector<std::string> SweepBuildOptions();

// Built once per process. checks: as built; otherwise with EnvelopeCrc and
// EndRecordOffset 0, so that damage reaches the trailer and the walk.
const SweepFile& BuiltSweepFile(bool checks);
