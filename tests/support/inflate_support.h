// Support of the inflater and staging tests: a deflate bit writer for
// hand-built streams, canonical Huffman codes, and runs of Inflate through
// the program's real input and output path (a stream file read as a
// member's data, an output file written through the staging) or through
// the in-memory protocol.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Writes bits least significant first, as deflate packs them.
struct BitWriter {
  std::vector<uint8_t> bytes;
  uint32_t bitCount = 0;   // bits used in the last byte (0 = none open)

  void Put(uint32_t value, uint32_t bits);
  // A Huffman code goes out most significant bit first.
  void PutCode(uint32_t code, uint32_t length);
  void AlignToByte();
  void PutByte(uint8_t byte);
};

// The canonical codes of RFC 1951 section 3.2.2 for the given lengths
// (0 for unused symbols).
std::vector<uint32_t> CanonicalCodes(const std::vector<uint16_t>& lengths);

// A code of one block: symbol lengths and their canonical codes.
struct HuffmanCode {
  std::vector<uint16_t> lengths;
  std::vector<uint32_t> codes;
  void Put(BitWriter& out, uint32_t symbol) const;
};
HuffmanCode MakeCode(const std::vector<uint16_t>& lengths);
HuffmanCode FixedLitLenCode();
HuffmanCode FixedDistCode();

// A code-length symbol of a dynamic header, with its extra bits.
struct LengthSymbol {
  uint32_t symbol;
  uint32_t extra;
};
// The 19-symbol code-length code the dynamic helpers use: complete, every
// symbol present (0..12 in 4 bits, 13..18 in 5).
const HuffmanCode& TestCodeLengthCode();
// Writes a dynamic block header (BFINAL, BTYPE 2, HLIT, HDIST, HCLEN 15,
// the code-length code, then the given code-length symbols).
void PutDynamicHeader(BitWriter& out, bool final, uint32_t nl, uint32_t nd,
                      const std::vector<LengthSymbol>& symbols);
// The symbols that state the given lengths one by one.
std::vector<LengthSymbol> LiteralLengths(const std::vector<uint16_t>& lengths);

// A dynamic block header stating lit and dist length by length; returns
// the two codes for the block's data.
struct DynamicCodes {
  HuffmanCode lit;
  HuffmanCode dist;
};
DynamicCodes PutDynamicCodes(BitWriter& out, bool final, const std::vector<uint16_t>& lit,
                             const std::vector<uint16_t>& dist);

// Reference compressors: zlib's raw deflate and libdeflate.
std::vector<uint8_t> ZlibDeflateRaw(const std::vector<uint8_t>& data, int level, int strategy);
std::vector<uint8_t> LibdeflateDeflateRaw(const std::vector<uint8_t>& data, int level);

struct InflateRun {
  int result = -1;
  int unwound = 0;                 // non-zero when the run unwound instead
  std::vector<uint8_t> output;     // the output file: flushed blocks and the rest staged
  uint32_t bytesDone = 0;          // counted by the staging flushes
  int32_t stagedAtEnd = 0;         // StagedCount when Inflate returned
  uint32_t remainingCompressed = 0;
};

// Prepares the program state as start-up leaves it (buffers, CRC table,
// message table); clearWindow zero-fills the sliding window as a fresh
// allocation would.
void PrepareInflaterState(bool clearWindow);
// Runs Inflate on stream as a member's data read from a file, the output
// written to a file as entry extraction does (the last partial buffer
// included). The window is left as the run leaves it.
InflateRun InflateThroughFiles(const std::vector<uint8_t>& stream);
// Runs Inflate on stream with the in-memory protocol into a buffer of
// capacity bytes; output holds the whole buffer.
InflateRun InflateInMemoryBuffer(const std::vector<uint8_t>& stream, uint32_t capacity,
                                 int32_t initialStaged);
