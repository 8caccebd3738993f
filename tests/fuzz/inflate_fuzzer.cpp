// Fuzz target of the inflater. Each input is decoded twice, once as a
// member's data read from a file through the 2048-byte input buffer with
// the output written through the staging, and once with the in-memory
// protocol; both must give the same result and the same bytes. Whenever
// zlib decodes the input as a complete raw deflate stream, the inflater
// must succeed with zlib's output. (The converse does not hold: the
// inflater accepts distances reaching before the stream's start, which
// copy from the window, where zlib stops.)
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "inflate/inflate_state.h"
#include "inflate/memory_inflate.h"
#include "startup/io_buffers.h"

namespace {

// The longest output a stream can make per input byte: a 258-byte match
// per two bits.
constexpr size_t MAX_EXPANSION = 258 * 4 + 1;

std::string Folder;
std::vector<uint8_t> MemoryOutput, ZlibOutput;

void RemoveFolder() {
  unlink((Folder + "/in").c_str());
  unlink((Folder + "/out").c_str());
  rmdir(Folder.c_str());
}

void Prepare() {
  // Memory-backed storage where there is some: two small files per input.
  char pattern[] = "/dev/shm/fardel-fuzz-XXXXXX";
  char fallback[] = "/tmp/fardel-fuzz-XXXXXX";
  const char* made = mkdtemp(pattern);
  Folder = made != nullptr ? made : mkdtemp(fallback);
  atexit(RemoveFolder);
  BuildCrc32Table();
  AllocateIoBuffers();
  SlideWindow = static_cast<uint8_t*>(PlatformLocalAlloc(WINDOW_ALLOCATION));
  MessageBuffer = static_cast<char*>(PlatformLocalAlloc(MESSAGE_BUFFER_SIZE));
}

int GuardedInflate() {
  RecoveryContext context;
  int result = -1;
  if (ESTABLISH_RECOVERY_POINT(context) == RUN_COMPLETED) result = Inflate();
  LeaveRecoveryPoint(&context);
  return result;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  uint8_t block[4096];
  for (size_t got; (got = fread(block, 1, sizeof(block), f)) > 0;) bytes.insert(bytes.end(), block, block + got);
  fclose(f);
  return bytes;
}

// The member path: returns the result, out gets the output file.
int InflateFile(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  std::string input = Folder + "/in", output = Folder + "/out";
  FILE* f = fopen(input.c_str(), "wb");
  fwrite(data, 1, size, f);
  fclose(f);
  ArchiveFile = PlatformOpenRead(input.c_str());
  OutputFile = PlatformCreate(output.c_str());
  CurrentLocalHeader.CompressedSize = static_cast<uint32_t>(size);
  EntryEncrypted = 0;
  SpannedArchive = 0;
  BeginMemberData();
  int result = GuardedInflate();
  if (StagedCount > 0) PlatformWrite(OutputFile, StagingBuffer, static_cast<uint32_t>(StagedCount));
  PlatformClose(OutputFile);
  PlatformClose(ArchiveFile);
  OutputFile = ArchiveFile = 0;
  *out = ReadAll(output);
  return result;
}

// The in-memory protocol: returns the result; the output is the bytes
// the flushes placed, counted by the cursor's advance.
int InflateMemory(const uint8_t* data, size_t size, size_t* made) {
  // Grown, never cleared: only the bytes the run placed are compared.
  size_t capacity = size * MAX_EXPANSION + WINDOW_SIZE + IO_BLOCK_SIZE;
  if (MemoryOutput.size() < capacity) MemoryOutput.resize(capacity);
  BeginInMemoryInflate(data, static_cast<uint32_t>(size), MemoryOutput.data());
  int result = GuardedInflate();
  EndInMemoryInflate();
  *made = static_cast<size_t>(OutputCursor - MemoryOutput.data());
  return result;
}

bool ZlibInflate(const uint8_t* data, size_t size, size_t* made) {
  size_t capacity = size * MAX_EXPANSION + WINDOW_SIZE;
  if (ZlibOutput.size() < capacity) ZlibOutput.resize(capacity);
  z_stream z = {};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = ZlibOutput.data();
  z.avail_out = static_cast<uInt>(capacity);
  int status = inflate(&z, Z_FINISH);
  *made = z.total_out;
  inflateEnd(&z);
  return status == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool prepared = false;
  if (!prepared) {
    Prepare();
    prepared = true;
  }
  // Every stream starts from the same window, as after start-up.
  memset(SlideWindow, 0, WINDOW_ALLOCATION);
  std::vector<uint8_t> fileOutput;
  int fileResult = InflateFile(data, size, &fileOutput);
  memset(SlideWindow, 0, WINDOW_ALLOCATION);
  size_t memoryMade = 0;
  int memoryResult = InflateMemory(data, size, &memoryMade);

  if (fileResult < INFLATE_OK || fileResult > INFLATE_BAD_BLOCK) abort();
  if (fileResult != memoryResult) abort();
  if (fileOutput.size() != memoryMade) abort();
  if (memoryMade > 0 && memcmp(fileOutput.data(), MemoryOutput.data(), memoryMade) != 0) abort();

  size_t zlibMade = 0;
  if (ZlibInflate(data, size, &zlibMade)) {
    if (memoryResult != INFLATE_OK) abort();
    if (zlibMade != memoryMade) abort();
    if (zlibMade > 0 && memcmp(ZlibOutput.data(), MemoryOutput.data(), zlibMade) != 0) abort();
  }
  return 0;
}
