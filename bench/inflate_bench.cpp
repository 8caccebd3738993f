// Inflate throughput: the program's inflater, file to file through the
// real member input (2048-byte reads bounded by the compressed size) and
// output staging (CRC-32, 2048-byte writes, the cancellation check),
// against zlib's streaming inflate and libdeflate's whole-buffer
// decompressor doing the same job (read the stream file, decode, CRC-32,
// write the output file), on the same streams in the same run; and zlib
// once more with the program's 2048-byte reads and writes.
//
// The corpus is made here, deterministically: text-like and binary kinds
// of data, each compressed as a typical ZIP member is (zlib level 6), and
// a few at other levels. Each decoder's time is the best of several
// passes over the whole corpus; figures are MB/s of decoded output and
// the ratios against the peers. Last, the time of a stream of 4,000,000
// empty fixed blocks, which make no output: what each block costs.
#include <fcntl.h>
#include <libdeflate.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "inflate/inflate_state.h"
#include "inflate/memory_inflate.h"
#include "platform/posix/posix_hooks.h"
#include "startup/io_buffers.h"

namespace {

constexpr size_t MEGABYTE = 1000000;
constexpr int PASSES = 5;
constexpr size_t PEER_BLOCK = 65536;

using Bytes = std::vector<uint8_t>;

// ---- Corpus -----------------------------------------------------------------

// Words of a made-up language with a skewed frequency, so that the text
// has the match and literal mix of prose.
Bytes Prose(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  static const char* syllables[] = {"ka", "to", "ren", "mi", "sa", "lo", "ve", "dra", "qu",
                                    "an", "el", "is", "or", "um", "th", "st", "ing", "er"};
  std::vector<std::string> words;
  for (int w = 0; w < 3000; ++w) {
    std::string word;
    int parts = 1 + static_cast<int>(random() % 4);
    for (int p = 0; p < parts; ++p) word += syllables[random() % 18];
    words.push_back(word);
  }
  Bytes out;
  std::geometric_distribution<int> pick(0.004);
  while (out.size() < size) {
    const std::string& word = words[static_cast<size_t>(pick(random)) % words.size()];
    out.insert(out.end(), word.begin(), word.end());
    uint32_t r = random() % 20;
    out.push_back(r == 0 ? '\n' : r == 1 ? ',' : r == 2 ? '.' : ' ');
  }
  out.resize(size);
  return out;
}

// Program source: indented lines built from a vocabulary of identifiers.
Bytes Source(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  static const char* tokens[] = {"if (", "return ", "uint32_t ", "count", "++i", " = ", "->next",
                                 "buffer[", "];", ") {", "}", "for (", "static ", "const ",
                                 "table", "bits", " + ", "// the ", "window", "length"};
  Bytes out;
  while (out.size() < size) {
    out.insert(out.end(), 2 * (random() % 5), ' ');
    int n = 2 + static_cast<int>(random() % 8);
    for (int t = 0; t < n; ++t) {
      std::string token = tokens[random() % 20];
      out.insert(out.end(), token.begin(), token.end());
    }
    out.push_back('\n');
  }
  out.resize(size);
  return out;
}

// Machine-like binary: records of small counters, flags, pointers and
// float-ish fields, with occasional blocks of zeros.
Bytes Binary(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out;
  uint32_t address = 0x401000;
  while (out.size() < size) {
    if (random() % 64 == 0) {
      out.insert(out.end(), 256 + random() % 2048, 0);
      continue;
    }
    address += 4 * (random() % 16);
    uint32_t record[6] = {address, static_cast<uint32_t>(random() % 32), 0x8B55EC83u ^ static_cast<uint32_t>(random() & 0x0F0F),
                          static_cast<uint32_t>(random() % 1000) * 1000, static_cast<uint32_t>(random() & 0xFF), address >> 4};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(record);
    out.insert(out.end(), p, p + sizeof(record));
  }
  out.resize(size);
  return out;
}

// Already-compressed data inside an archive: nearly incompressible.
Bytes Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random() & (random() % 3 ? 0xFF : 0x7F));
  return out;
}

Bytes ZlibRaw(const Bytes& data, int level) {
  z_stream z = {};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, data.size()));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct Stream {
  std::string name;
  std::string path;      // the compressed stream's file
  size_t compressed;
  size_t size;           // decoded
  uint32_t crc;
};

// ---- Decoders ---------------------------------------------------------------

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The program's path: the stream file as a member's data, the output
// file written through the staging, the last partial block as entry
// extraction writes it.
uint32_t DecodeOurs(const Stream& s, const std::string& out) {
  ArchiveFile = PlatformOpenRead(s.path.c_str());
  OutputFile = PlatformCreate(out.c_str());
  CurrentLocalHeader.CompressedSize = static_cast<uint32_t>(s.compressed);
  BeginMemberData();
  RecoveryContext context;
  if (ESTABLISH_RECOVERY_POINT(context) == RUN_COMPLETED) {
    if (Inflate() != INFLATE_OK) fprintf(stderr, "%s: inflate failed\n", s.name.c_str());
    if (StagedCount > 0) {
      Crc32Update(StagingBuffer, static_cast<uint32_t>(StagedCount));
      PlatformWrite(OutputFile, StagingBuffer, static_cast<uint32_t>(StagedCount));
    }
  }
  LeaveRecoveryPoint(&context);
  PlatformClose(OutputFile);
  PlatformClose(ArchiveFile);
  OutputFile = ArchiveFile = 0;
  return CRC32_PRESET - RunningCrc;
}

// zlib with reads and writes of block bytes: PEER_BLOCK as a peer would
// run it, or the program's IO_BLOCK_SIZE to show what blocks that small
// cost any decoder.
uint32_t DecodeZlib(const Stream& s, const std::string& out, size_t block) {
  int in = open(s.path.c_str(), O_RDONLY);
  int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Bytes input(block), output(block);
  z_stream z = {};
  inflateInit2(&z, -15);
  uLong crc = crc32(0, nullptr, 0);
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    ssize_t got = read(in, input.data(), input.size());
    if (got <= 0) break;
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(got);
    while (z.avail_in > 0 && status != Z_STREAM_END) {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      status = inflate(&z, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) break;
      size_t made = output.size() - z.avail_out;
      crc = crc32(crc, output.data(), static_cast<uInt>(made));
      if (write(to, output.data(), made) != static_cast<ssize_t>(made)) break;
    }
    if (status != Z_OK && status != Z_STREAM_END) break;
  }
  inflateEnd(&z);
  close(in);
  close(to);
  return static_cast<uint32_t>(crc);
}

uint32_t DecodeLibdeflate(const Stream& s, const std::string& out, libdeflate_decompressor* d) {
  static Bytes input, output;
  input.resize(s.compressed);
  output.resize(s.size);
  int in = open(s.path.c_str(), O_RDONLY);
  if (read(in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return 0;
  close(in);
  size_t made = 0;
  libdeflate_deflate_decompress(d, input.data(), input.size(), output.data(), output.size(), &made);
  uint32_t crc = libdeflate_crc32(0, output.data(), made);
  int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (write(to, output.data(), made) != static_cast<ssize_t>(made)) crc = 0;
  close(to);
  return crc;
}

// Decoding alone, memory to memory: our in-memory mode (the staging only
// clears its count, the output runs on through the buffer) against the
// peers' one-call decoders. No file, no CRC-32.
void DecodeOursInMemory(const Bytes& stream, Bytes& output) {
  InflateInMemory(stream.data(), static_cast<uint32_t>(stream.size()), output.data());
}

void DecodeZlibInMemory(const Bytes& stream, Bytes& output) {
  z_stream z = {};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = output.data();
  z.avail_out = static_cast<uInt>(output.size());
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
}

void DecodeLibdeflateInMemory(const Bytes& stream, Bytes& output, libdeflate_decompressor* d) {
  size_t made = 0;
  libdeflate_deflate_decompress(d, stream.data(), stream.size(), output.data(), output.size(), &made);
}

// A stream of blocks that make no output: count empty fixed blocks (10
// bits each: BFINAL 0, BTYPE 1, the 7-bit end-of-block code 0), four to
// five bytes, then a final empty stored block.
Bytes EmptyFixedBlocks(size_t count) {
  constexpr size_t BLOCKS_PER_FIVE_BYTES = 4;
  static const uint8_t fourBlocks[] = {0x02, 0x08, 0x20, 0x80, 0x00};
  Bytes stream;
  for (size_t i = 0; i < count / BLOCKS_PER_FIVE_BYTES; ++i)
    stream.insert(stream.end(), fourBlocks, fourBlocks + sizeof(fourBlocks));
  static const uint8_t finalStored[] = {0x01, 0x00, 0x00, 0xFF, 0xFF};
  stream.insert(stream.end(), finalStored, finalStored + sizeof(finalStored));
  return stream;
}

Bytes ReadWhole(const Stream& s) {
  Bytes bytes(s.compressed);
  FILE* f = fopen(s.path.c_str(), "rb");
  if (fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  fclose(f);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  size_t corpusMegabytes = argc > 1 ? static_cast<size_t>(atoi(argv[1])) : 64;
  // "ours" runs the program's inflater alone (for profiling it).
  bool oursOnly = argc > 2 && strcmp(argv[2], "ours") == 0;
  // Files go to memory-backed storage where there is some, so that disk
  // write-back does not blur the figures.
  char folderPattern[] = "/dev/shm/fardel-bench-XXXXXX";
  char fallbackPattern[] = "/tmp/fardel-bench-XXXXXX";
  const char* made = mkdtemp(folderPattern);
  if (made == nullptr) made = mkdtemp(fallbackPattern);
  std::string folder = made;

  // Start-up state the inflater relies on.
  BuildCrc32Table();
  AllocateIoBuffers();
  SlideWindow = static_cast<uint8_t*>(PlatformLocalAlloc(WINDOW_ALLOCATION));
  MessageBuffer = static_cast<char*>(PlatformLocalAlloc(MESSAGE_BUFFER_SIZE));

  struct Kind {
    const char* name;
    Bytes (*make)(size_t, uint32_t);
    size_t share;   // of 16
    int level;
  } kinds[] = {{"prose-6", Prose, 6, 6},   {"source-6", Source, 2, 6}, {"binary-6", Binary, 4, 6},
               {"noise-6", Noise, 1, 6},   {"prose-1", Prose, 1, 1},   {"binary-9", Binary, 2, 9}};
  std::vector<Stream> streams;
  size_t total = 0, totalCompressed = 0;
  uint32_t seed = 1;
  for (const Kind& k : kinds) {
    size_t kindSize = corpusMegabytes * MEGABYTE * k.share / 16;
    // Members of a few sizes, as archives hold them.
    for (size_t done = 0, member = 0; done < kindSize; ++member) {
      size_t size = std::min(kindSize - done, (member % 3 == 0) ? 4 * MEGABYTE : (member % 3 == 1) ? 300000 : 40000);
      Bytes data = k.make(size, seed++);
      Bytes stream = ZlibRaw(data, k.level);
      Stream s;
      s.name = std::string(k.name) + "#" + std::to_string(member);
      s.path = folder + "/" + s.name + ".deflate";
      FILE* f = fopen(s.path.c_str(), "wb");
      fwrite(stream.data(), 1, stream.size(), f);
      fclose(f);
      s.compressed = stream.size();
      s.size = size;
      s.crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(size)));
      streams.push_back(s);
      done += size;
      total += size;
      totalCompressed += stream.size();
    }
  }
  printf("corpus: %zu streams, %.1f MB decoded, %.1f MB compressed\n", streams.size(),
         total / double(MEGABYTE), totalCompressed / double(MEGABYTE));

  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::string out = folder + "/out.bin";
  constexpr int FILE_DECODERS = 4;
  double best[FILE_DECODERS] = {1e30, 1e30, 1e30, 1e30};
  int wrong[FILE_DECODERS] = {0, 0, 0, 0};
  for (int pass = 0; pass < PASSES; ++pass) {
    double spent[FILE_DECODERS] = {0, 0, 0, 0};
    for (const Stream& s : streams) {
      auto start = std::chrono::steady_clock::now();
      wrong[0] += DecodeOurs(s, out) != s.crc;
      spent[0] += Seconds(start);
      if (oursOnly) continue;
      start = std::chrono::steady_clock::now();
      wrong[1] += DecodeZlib(s, out, PEER_BLOCK) != s.crc;
      spent[1] += Seconds(start);
      start = std::chrono::steady_clock::now();
      wrong[2] += DecodeLibdeflate(s, out, d) != s.crc;
      spent[2] += Seconds(start);
      start = std::chrono::steady_clock::now();
      wrong[3] += DecodeZlib(s, out, IO_BLOCK_SIZE) != s.crc;
      spent[3] += Seconds(start);
    }
    for (int i = 0; i < FILE_DECODERS; ++i) best[i] = std::min(best[i], spent[i]);
  }

  double bestMemory[3] = {1e30, 1e30, 1e30};
  for (int pass = 0; pass < PASSES && !oursOnly; ++pass) {
    double spent[3] = {0, 0, 0};
    for (const Stream& s : streams) {
      Bytes stream = ReadWhole(s);
      Bytes output(s.size + IO_BLOCK_SIZE);
      auto start = std::chrono::steady_clock::now();
      DecodeOursInMemory(stream, output);
      spent[0] += Seconds(start);
      wrong[0] += crc32(0, output.data(), static_cast<uInt>(s.size)) != s.crc;
      start = std::chrono::steady_clock::now();
      DecodeZlibInMemory(stream, output);
      spent[1] += Seconds(start);
      start = std::chrono::steady_clock::now();
      DecodeLibdeflateInMemory(stream, output, d);
      spent[2] += Seconds(start);
    }
    for (int i = 0; i < 3; ++i) bestMemory[i] = std::min(bestMemory[i], spent[i]);
  }
  // Blocks without output: the time of the whole stream, per decoder.
  constexpr size_t EMPTY_BLOCKS = 4000000;
  Bytes empty = EmptyFixedBlocks(EMPTY_BLOCKS);
  Bytes nothing(IO_BLOCK_SIZE);
  double bestEmpty[3] = {1e30, 1e30, 1e30};
  for (int pass = 0; pass < PASSES && !oursOnly; ++pass) {
    auto start = std::chrono::steady_clock::now();
    DecodeOursInMemory(empty, nothing);
    bestEmpty[0] = std::min(bestEmpty[0], Seconds(start));
    start = std::chrono::steady_clock::now();
    DecodeZlibInMemory(empty, nothing);
    bestEmpty[1] = std::min(bestEmpty[1], Seconds(start));
    start = std::chrono::steady_clock::now();
    DecodeLibdeflateInMemory(empty, nothing, d);
    bestEmpty[2] = std::min(bestEmpty[2], Seconds(start));
  }
  libdeflate_free_decompressor(d);

  // The CRC-32 alone, as the staging runs it, for the share it takes.
  Bytes sample = Prose(16 * MEGABYTE, 99);
  double crcBest = 1e30;
  for (int pass = 0; pass < PASSES; ++pass) {
    auto start = std::chrono::steady_clock::now();
    RunningCrc = CRC32_PRESET;
    for (size_t at = 0; at < sample.size(); at += IO_BLOCK_SIZE) Crc32Update(sample.data() + at, IO_BLOCK_SIZE);
    crcBest = std::min(crcBest, Seconds(start));
  }

  const char* names[FILE_DECODERS] = {"fardel inflater (file to file, staging)", "zlib inflate (streaming)",
                                      "libdeflate (whole buffer)", "zlib with 2048-byte reads and writes"};
  for (int i = 0; i < FILE_DECODERS; ++i)
    printf("%-42s %8.1f MB/s%s\n", names[i], total / double(MEGABYTE) / best[i],
           wrong[i] ? "  WRONG OUTPUT" : "");
  printf("ratio fardel / zlib:       %.2f\n", best[1] / best[0]);
  printf("ratio fardel / libdeflate: %.2f\n", best[2] / best[0]);
  printf("ratio fardel / zlib with 2048-byte reads and writes: %.2f\n", best[3] / best[0]);
  const char* memoryNames[3] = {"fardel inflater (in-memory mode)", "zlib inflate (one call)",
                                "libdeflate (one call)"};
  printf("decoding alone, memory to memory:\n");
  for (int i = 0; i < 3; ++i)
    printf("  %-40s %8.1f MB/s\n", memoryNames[i], total / double(MEGABYTE) / bestMemory[i]);
  printf("  ratio fardel / zlib:       %.2f\n", bestMemory[1] / bestMemory[0]);
  printf("  ratio fardel / libdeflate: %.2f\n", bestMemory[2] / bestMemory[0]);
  printf("%zu empty fixed blocks (%.1f MB), memory to memory:\n", EMPTY_BLOCKS,
         empty.size() / double(MEGABYTE));
  const char* emptyNames[3] = {"fardel inflater", "zlib inflate", "libdeflate"};
  for (int i = 0; i < 3; ++i) printf("  %-40s %8.3f s\n", emptyNames[i], bestEmpty[i]);
  printf("CRC-32 of the staging alone: %.1f MB/s\n", sample.size() / double(MEGABYTE) / crcBest);

  for (const Stream& s : streams) unlink(s.path.c_str());
  unlink(out.c_str());
  rmdir(folder.c_str());
  return wrong[0] + wrong[1] + wrong[2] + wrong[3] == 0 ? 0 : 1;
}
