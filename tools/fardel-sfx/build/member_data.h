// The data of one member as it goes into the archive: read from its file,
// its CRC-32 taken, deflated when that pays, and handed out in pieces.
//
// Memory stays the same whatever the size of the input. A file of at most
// WHOLE_MEMBER_MAX bytes is read whole and deflated by libdeflate, which
// gives the smallest output (member_deflate.h). A larger one is read in
// pieces and deflated as one stream by zlib (at level 9 for the levels
// above) into a scratch file beside the output: the local header in front
// of the data must carry the CRC-32 and both sizes, and an encryption
// header the CRC-32's high byte, so nothing can be written before the
// whole file has been read. A larger file that deflate does not shrink is
// read a second time and stored.
//
// A file over 4 GiB is refused by its size before any of it is read. A
// file whose size differs from the one it had when it was opened, or
// whose bytes differ on the second reading, is refused: the header would
// not describe its data.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/fardel-sfx/build/member_scan.h"

constexpr uint64_t WHOLE_MEMBER_MAX = 4u << 20;

struct MemberData {
  uint16_t method;             // ZIP_METHOD_STORED or ZIP_METHOD_DEFLATED
  uint32_t crc;                // of the file's bytes
  uint32_t unpackedSize;
  uint32_t packedSize;         // the bytes handed out, without an encryption header
  std::vector<uint8_t> whole;  // a small member's bytes as stored
  std::FILE* source;           // or the scratch file or the input they are read from
  uint64_t left;               // bytes still to hand out
  bool rereading;              // source is the input, read again: its CRC-32 is taken again
  uint32_t rereadCrc;
  std::string path;            // the input, for messages
  std::string outputName;      // the output, for messages
};

// Refuses (EXIT_UNSUPPORTED) an input too large for a member without ZIP64.
void CheckInputSize(const std::string& path, uint64_t size);

// Reads and codes the member; a folder has no data. A scratch file that
// cannot be written is refused as "cannot write outputName".
MemberData PrepareMemberData(const MemberSource& member, int level, const std::string& outputName);

// Puts the next piece of the bytes to store into piece; false once all
// are out.
bool NextDataPiece(MemberData& data, std::vector<uint8_t>& piece);
