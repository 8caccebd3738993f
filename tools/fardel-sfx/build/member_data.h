// The data of one member as it goes into the archive, once read and coded
// (member_coder.h): its method, CRC-32 and sizes, and its bytes, handed
// out in pieces.
//
// A member of one chunk (member_chunk.h) is held in memory as stored.
// A larger one lies in a scratch file beside the output, deflated: the
// local header in front of the data must carry the CRC-32 and both
// sizes, and an encryption header the CRC-32's high byte, so nothing can
// be written before the whole file has been read. A larger file that
// deflate does not shrink, or one packed at level 0, is read a second
// time and stored.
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

// Refuses (EXIT_UNREADABLE) the input at path as changed while it was read.
[[noreturn]] void RefuseChangedInput(const std::string& path);

// Puts the next piece of the bytes to store into piece; false once all
// are out.
bool NextDataPiece(MemberData& data, std::vector<uint8_t>& piece);
