// Support of the inflater and staging tests (see inflate_support.h).
#include "support/inflate_support.h"

#include <libdeflate.h>
#include <string.h>
#include <zlib.h>

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "inflate/inflate_state.h"
#include "inflate/memory_inflate.h"
#include "startup/io_buffers.h"
#include "startup/message_table.h"
#include "support/host_fixture.h"

// Makes deflate streams, by hand through a bit writer or with zlib and libdeflate, and runs the
// program's Inflate on them. For a hand-built block, a test writes the header and then the data
// symbols with the matching codes into the same BitWriter. Both kinds of run work by setting the
// globals Inflate uses, so PrepareInflaterState has to come first, and both return what happened
// as an InflateRun.
void BitWriter::Put(uint32_t value, uint32_t bits) {
  for (uint32_t i = 0; i < bits; ++i) {
    // A new byte is opened only when a bit needs it. On an empty writer, Put(5, 3) gives 0x05 with
    // bitCount 3, and Put(1, 1) then turns that byte into 0x0D.
    if (bitCount == 0) bytes.push_back(0);
    bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << bitCount);
    bitCount = (bitCount + 1) % 8;
  }
}

// Sends single bits from the top down: code 6 of length 3 goes out as 1, 1, 0 and fills an empty
// byte to 0x03.
void BitWriter::PutCode(uint32_t code, uint32_t length) {
  for (uint32_t i = length; i > 0; --i) Put((code >> (i - 1)) & 1, 1);
}

// The unused bits of the last byte are already 0, so dropping the position is enough. Nothing
// changes when the writer is already aligned.
void BitWriter::AlignToByte() { bitCount = 0; }

void BitWriter::PutByte(uint8_t byte) { Put(byte, 8); }

// Lengths may be 16 at most, the last index of the tables. For lengths {2, 1, 3, 3} the first
// codes of lengths 1, 2 and 3 are 0, 2 and 6, which gives the codes {2, 0, 6, 7}. Incomplete or
// over-full sets are numbered the same way, without complaint.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint16_t>& lengths) {
  uint32_t count[17] = {};
  for (uint16_t l : lengths) ++count[l];
  // Unused symbols must not count, or they would push up the first code of length 1 and every code
  // after it.
  count[0] = 0;
  uint32_t next[17] = {};
  uint32_t code = 0;
  for (int bits = 1; bits <= 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  return codes;
}

// A symbol outside the alphabet throws from at(); one inside it with length 0 writes no bits.
void HuffmanCode::Put(BitWriter& out, uint32_t symbol) const {
  out.PutCode(codes.at(symbol), lengths.at(symbol));
}

HuffmanCode MakeCode(const std::vector<uint16_t>& lengths) { return {lengths, CanonicalCodes(lengths)}; }

HuffmanCode FixedLitLenCode() {
  std::vector<uint16_t> lengths(288);
  // Symbols 286 and 287 never occur in valid data but take their place in the numbering. The 7-bit
  // codes come first, so end of block (256) is seven zero bits.
  for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  return MakeCode(lengths);
}

HuffmanCode FixedDistCode() { return MakeCode(std::vector<uint16_t>(32, 5)); }

const HuffmanCode& TestCodeLengthCode() {
  static const HuffmanCode code = [] {
    std::vector<uint16_t> lengths(19);
    // 13 codes of 4 bits and 6 of 5 bits fill the code space exactly: 13/16 + 6/32 = 1.
    for (int s = 0; s < 19; ++s) lengths[s] = s < 13 ? 4 : 5;
    return MakeCode(lengths);
  }();
  return code;
}

// The order in which deflate sends the lengths of the code-length code: the index is the place in
// the stream, the value is the symbol.
static const uint8_t LengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

void PutDynamicHeader(BitWriter& out, bool final, uint32_t nl, uint32_t nd,
                      const std::vector<LengthSymbol>& symbols) {
  out.Put(final ? 1 : 0, 1);
  out.Put(2, 2);
  // The counts are sent less their minimum, so nl 286 goes out as 29. nl below 257 or nd below 1
  // would wrap around. The symbols are not checked against nl + nd, so a caller can state too many
  // or too few.
  out.Put(nl - 257, 5);
  out.Put(nd - 1, 5);
  out.Put(19 - 4, 4);
  const HuffmanCode& lengthCode = TestCodeLengthCode();
  for (uint8_t position : LengthOrder) out.Put(lengthCode.lengths[position], 3);
  // Extra bits of the repeat symbols 16, 17 and 18. The extra value goes out as given, already
  // less its base: symbol 18 with extra 0 means 11 zero lengths.
  static const uint32_t extraBits[3] = {2, 3, 7};
  for (const LengthSymbol& s : symbols) {
    lengthCode.Put(out, s.symbol);
    if (s.symbol >= 16) out.Put(s.extra, extraBits[s.symbol - 16]);
  }
}

std::vector<LengthSymbol> LiteralLengths(const std::vector<uint16_t>& lengths) {
  std::vector<LengthSymbol> symbols;
  // Lengths 0 to 15 are their own symbols; 16 or more would be read as a repeat.
  for (uint16_t l : lengths) symbols.push_back({l, 0});
  return symbols;
}

DynamicCodes PutDynamicCodes(BitWriter& out, bool final, const std::vector<uint16_t>& lit,
                             const std::vector<uint16_t>& dist) {
  // Deflate sends both sets of lengths as one run, literals first, and splits it by the counts in
  // the header.
  std::vector<uint16_t> all = lit;
  all.insert(all.end(), dist.begin(), dist.end());
  PutDynamicHeader(out, final, static_cast<uint32_t>(lit.size()), static_cast<uint32_t>(dist.size()),
                   LiteralLengths(all));
  return {MakeCode(lit), MakeCode(dist)};
}

std::vector<uint8_t> ZlibDeflateRaw(const std::vector<uint8_t>& data, int level, int strategy) {
  z_stream z = {};
  // Negative window bits give raw deflate, with no zlib header or checksum, as ZIP members hold
  // it.
  deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy);
  std::vector<uint8_t> out(deflateBound(&z, data.size()) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int status = deflate(&z, Z_FINISH);
  // A stream that did not finish in the one call comes back empty.
  out.resize(status == Z_STREAM_END ? z.total_out : 0);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> LibdeflateDeflateRaw(const std::vector<uint8_t>& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, data.size()));
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

void PrepareInflaterState(bool clearWindow) {
  ResetProgramState();
  if (InputBuffer == nullptr) AllocateIoBuffers();
  if (SlideWindow == nullptr) SlideWindow = static_cast<uint8_t*>(PlatformLocalAlloc(WINDOW_ALLOCATION));
  // Without this, bytes of an earlier run stay in the window, where a distance reaching before the
  // start of the output can pick them up.
  if (clearWindow) memset(SlideWindow, 0, WINDOW_ALLOCATION);
  BuildCrc32Table();
  if (MessageBlock == nullptr) LoadMessageTable();
  // ResetProgramState leaves these alone, so values of an earlier run would carry over into this
  // one.
  InMemoryMode = 0;
  BytesDone = LastMeterBytes = 0;
  MeterVisible = 0;
  SfxHeader.TotalSize = 0;
  CurrentLocalHeader = {};
}

// Inflate under a recovery point of its own, as an unpacking run holds one.
static int GuardedInflate(int* unwound) {
  RecoveryContext context;
  int code = ESTABLISH_RECOVERY_POINT(context);
  // An unwinding Inflate lands here a second time with its code. The result is then -1, and the
  // caller finds the code in unwound.
  if (code != RUN_COMPLETED) {
    LeaveRecoveryPoint(&context);
    *unwound = code;
    return -1;
  }
  int result = Inflate();
  LeaveRecoveryPoint(&context);
  return result;
}

InflateRun InflateThroughFiles(const std::vector<uint8_t>& stream) {
  std::string folder = MakeTempFolder();
  std::string input = folder + "/stream.bin";
  std::string output = folder + "/out.bin";
  WriteFile(input, stream);
  ArchiveFile = PlatformOpenRead(input.c_str());
  OutputFile = PlatformCreate(output.c_str());
  CurrentLocalHeader.CompressedSize = static_cast<uint32_t>(stream.size());
  BeginMemberData();

  InflateRun run;
  run.result = GuardedInflate(&run.unwound);
  run.stagedAtEnd = StagedCount;
  if (StagedCount > 0) PlatformWrite(OutputFile, StagingBuffer, static_cast<uint32_t>(StagedCount));
  PlatformClose(OutputFile);
  OutputFile = 0;
  PlatformClose(ArchiveFile);
  ArchiveFile = 0;
  run.output = ReadFile(output);
  run.bytesDone = BytesDone;
  run.remainingCompressed = CurrentLocalHeader.CompressedSize;
  return run;
}

InflateRun InflateInMemoryBuffer(const std::vector<uint8_t>& stream, uint32_t capacity,
                                 int32_t initialStaged) {
  std::vector<uint8_t> buffer(capacity, 0);
  BeginInMemoryInflate(stream.data(), static_cast<uint32_t>(stream.size()), buffer.data());
  StagedCount = initialStaged;
  InflateRun run;
  run.result = GuardedInflate(&run.unwound);
  run.stagedAtEnd = StagedCount;
  EndInMemoryInflate();
  run.output = buffer;
  run.bytesDone = BytesDone;
  return run;
}
