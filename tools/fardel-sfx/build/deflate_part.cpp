// Chunks' deflate streams made parts of one stream (see deflate_part.h).
#include "tools/fardel-sfx/build/deflate_part.h"

#include <algorithm>
#include <cstring>

#include "tools/fardel-sfx/build/compression_library.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

// A block header (RFC 1951, 3.2.3): BFINAL in the first bit, then BTYPE
// in two bits, 00 for a stored block.
constexpr uint8_t BLOCK_FINAL_BIT = 1;
constexpr unsigned BLOCK_HEADER_BITS = 3;
constexpr unsigned BITS_PER_BYTE = 8;
constexpr size_t STORED_BLOCK_MAX = 0xFFFF;   // LEN is 16 bits
constexpr int RAW_DEFLATE_WINDOW_BITS = -15;  // negative: no zlib wrapper; 15: the 32 KiB window
constexpr size_t READ_BACK_PIECE = 32768;

// zlib's data_type after an inflate call with Z_BLOCK: the bits still
// unused in the last byte taken (fewer than eight when the call stopped
// at a block's end), and whether the call stopped at a block's end.
constexpr int UNUSED_BITS_MASK = 7;
constexpr int AT_BLOCK_END = 128;

// What the read-back found: where the final block ended.
struct StreamEnd {
  bool readBack;         // the stream decoded to the chunk's bytes and ended on its last byte
  unsigned unusedBits;   // bits of the last byte after the final block's end
};

// Bit position in packed of the block end that the last inflate call
// stopped at.
uint64_t BitPosition(const z_stream& stream, const uint8_t* packed) {
  return uint64_t(stream.next_in - packed) * BITS_PER_BYTE - unsigned(stream.data_type & UNUSED_BITS_MASK);
}

// Clears the final mark of the block whose header starts at bit; true
// when it was set.
bool ClearFinalMark(std::vector<uint8_t>& packed, uint64_t bit) {
  uint8_t& byte = packed[bit / BITS_PER_BYTE];
  uint8_t mark = uint8_t(BLOCK_FINAL_BIT << (bit % BITS_PER_BYTE));
  bool set = (byte & mark) != 0;
  byte &= uint8_t(~mark);
  return set;
}

// Stopped at the end of a block, with the next header at bit: when that
// header is the final block's, clears its mark. inflate already holds the
// header's byte when the header does not start one: its unused bits are
// put back in, with the mark cleared.
bool ClearFinalMarkAhead(std::vector<uint8_t>& packed, uint64_t bit, z_stream& stream) {
  if (!ClearFinalMark(packed, bit)) return false;
  int held = stream.data_type & UNUSED_BITS_MASK;
  if (held > 0) {
    Compression().inflatePrime(&stream, -1, 0);   // empties the bit buffer
    Compression().inflatePrime(&stream, held, packed[bit / BITS_PER_BYTE] >> (bit % BITS_PER_BYTE));
  }
  return true;
}

// Inflates packed block by block, comparing its output with data, and
// clears the final mark of its last block before inflate reads it, so
// that inflate stops at that block's end too and tells where it lies.
StreamEnd ReadBack(const uint8_t* data, size_t size, std::vector<uint8_t>& packed, z_stream& stream) {
  StreamEnd end{false, 0};
  uint8_t out[READ_BACK_PIECE];
  stream.next_in = packed.data();
  stream.avail_in = uInt(packed.size());
  size_t compared = 0;
  bool finalCleared = ClearFinalMark(packed, 0);
  for (;;) {
    stream.next_out = out;
    stream.avail_out = sizeof out;
    int result = Compression().inflate(&stream, Z_BLOCK);
    size_t produced = sizeof out - stream.avail_out;
    if (produced > size - compared || std::memcmp(out, data + compared, produced) != 0) return end;
    compared += produced;
    if (result != Z_OK) return end;   // bad data, or a stream that stops short
    if (!(stream.data_type & AT_BLOCK_END)) continue;
    if (finalCleared) break;
    finalCleared = ClearFinalMarkAhead(packed, BitPosition(stream, packed.data()), stream);
  }
  end.unusedBits = unsigned(stream.data_type & UNUSED_BITS_MASK);
  end.readBack = compared == size && stream.avail_in == 0;
  return end;
}

StreamEnd EndOf(const uint8_t* data, size_t size, std::vector<uint8_t>& packed) {
  z_stream stream = {};
  // inflateInit2 as zlib.h defines it: with the version and stream size
  // the library checks against its own.
  if (Compression().inflateInit2_(&stream, RAW_DEFLATE_WINDOW_BITS, ZLIB_VERSION, int(sizeof(z_stream))) != Z_OK) {
    return StreamEnd{false, 0};
  }
  StreamEnd end = ReadBack(data, size, packed, stream);
  Compression().inflateEnd(&stream);
  return end;
}

}  // namespace

bool MakeFollowablePart(const uint8_t* data, size_t size, std::vector<uint8_t>& stream) {
  std::vector<uint8_t> part(stream);
  StreamEnd end = EndOf(data, size, part);
  if (!end.readBack) return false;
  // The empty stored block's header takes the unused bits of the last
  // byte, all zero, or, where fewer than three are left, a byte of its own.
  part.back() &= uint8_t((1u << (BITS_PER_BYTE - end.unusedBits)) - 1);
  if (end.unusedBits < BLOCK_HEADER_BITS) part.push_back(0);
  AppendLe16(part, 0);        // LEN
  AppendLe16(part, 0xFFFF);   // NLEN, its ones' complement
  stream = std::move(part);
  return true;
}

void AppendStoredBlocks(const uint8_t* data, size_t size, bool final, std::vector<uint8_t>& out) {
  size_t done = 0;
  do {
    size_t length = std::min(STORED_BLOCK_MAX, size - done);
    bool last = done + length == size;
    out.push_back(final && last ? BLOCK_FINAL_BIT : 0);   // BTYPE 00; the rest of the byte is padding
    AppendLe16(out, uint16_t(length));
    AppendLe16(out, uint16_t(~length));
    out.insert(out.end(), data + done, data + done + length);
    done += length;
  } while (done < size);
}
