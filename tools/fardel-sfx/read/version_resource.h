// The version resource of a Windows program (type RT_VERSION): the block
// the Properties dialog and security tools read a program's name, maker
// and version from. The builder writes one with the user's fields into
// the built file's copy of the stub, and info reads it back to show the
// fields and to tell whether the builder wrote it.
//
// The block is a tree of nodes; each is three 16-bit words (its length,
// its value's length, 1 for a text value or 0 for a binary one), a
// zero-terminated UTF-16 key, padding to 32 bits, the value, and its
// children, each on 32 bits. The one layout written here:
//
//   VS_VERSION_INFO      fixed file information (52 bytes): the version
//                        as the file's and the product's, a Win32 program
//     StringFileInfo
//       040904B0         the table: US English, UTF-16
//         CompanyName, FileDescription, FileVersion, LegalCopyright,
//         ProductName, ProductVersion: those given, in this order
//     VarFileInfo
//       Translation      0409 04B0, the table a reader looks up
//
// The stub's build writes the same layout (cmake/generators/gen_version.py).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

constexpr size_t VERSION_PARTS = 4;
constexpr size_t VERSION_BLOCK_MAX = 0xFFFF;   // a node's length is 16 bits, the whole block's too

struct VersionFields {
  std::string productName;   // texts in UTF-8; an empty one is left out of the table
  std::string description;
  std::string company;
  std::string copyright;
  bool versionStrings;       // FileVersion and ProductVersion are in the table
  uint16_t version[VERSION_PARTS];   // the fixed information's file and product version
};

// The block for fields. The texts must be valid UTF-8, and short enough
// that the block takes at most VERSION_BLOCK_MAX bytes.
std::vector<uint8_t> EncodeVersionInfo(const VersionFields& fields);

// The fields of a block of this layout, read as a reader of any version
// resource reads them: the fixed information's file version, and the
// first string table's strings of the names above. False when the block
// is not a version resource. A text that is not well-formed UTF-16
// reads with U+FFFD in place of each unit that is not.
bool DecodeVersionInfo(const std::vector<uint8_t>& block, VersionFields* fields);

// "A.B.C.D".
std::string VersionNumberText(const uint16_t version[VERSION_PARTS]);
