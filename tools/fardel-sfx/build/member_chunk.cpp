// Reading and coding one chunk (see member_chunk.h).
#include "tools/fardel-sfx/build/member_chunk.h"

#include <errno.h>
#include <unistd.h>

#include "tools/fardel-sfx/build/compression_library.h"
#include "tools/fardel-sfx/build/deflate_part.h"
#include "tools/fardel-sfx/build/member_deflate.h"

namespace {

// Reads the chunk whole, and for the last one checks that the file ends
// behind it.
ChunkFailure ReadChunk(const ChunkJob& job, uint8_t* bytes, int* error) {
  size_t done = 0;
  while (done < job.size) {
    ssize_t got = ::pread(job.file, bytes + done, job.size - done, off_t(job.offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = errno;
      return ChunkFailure::READ_ERROR;
    }
    if (got == 0) return ChunkFailure::CHANGED;
    done += size_t(got);
  }
  if (!job.last) return ChunkFailure::NONE;
  uint8_t beyond;
  ssize_t got;
  do {
    got = ::pread(job.file, &beyond, 1, off_t(job.offset + job.size));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    *error = errno;
    return ChunkFailure::READ_ERROR;
  }
  return got == 0 ? ChunkFailure::NONE : ChunkFailure::CHANGED;
}

// A larger member's chunk at a level above 0: its part of the stream,
// deflated when that shrinks it, else in stored blocks.
void CodePart(const ChunkJob& job, const std::vector<uint8_t>& data, ChunkResult& result) {
  DeflateOutcome outcome = DeflateBuffer(data.data(), data.size(), job.level, &result.bytes);
  if (outcome == DeflateOutcome::NO_MEMORY) {
    result.failure = ChunkFailure::NO_MEMORY;
    return;
  }
  bool deflated = outcome == DeflateOutcome::DEFLATED &&
                  (job.last || MakeFollowablePart(data.data(), data.size(), result.bytes));
  if (!deflated) {
    result.bytes.clear();
    AppendStoredBlocks(data.data(), data.size(), job.last, result.bytes);
  }
}

}  // namespace

ChunkResult RunChunkJob(const ChunkJob& job) {
  ChunkResult result{ChunkFailure::NONE, 0, 0, false, {}};
  std::vector<uint8_t> data(job.size);
  result.failure = ReadChunk(job, data.data(), &result.error);
  if (result.failure != ChunkFailure::NONE) return result;
  result.crc = uint32_t(Compression().crc32(0L, data.data(), uInt(data.size())));
  if (!job.sole) {
    if (job.level != 0) CodePart(job, data, result);
    return result;
  }
  DeflateOutcome outcome = job.level == 0 ? DeflateOutcome::NOT_SMALLER
                                          : DeflateBuffer(data.data(), data.size(), job.level, &result.bytes);
  if (outcome == DeflateOutcome::NO_MEMORY) result.failure = ChunkFailure::NO_MEMORY;
  result.deflated = outcome == DeflateOutcome::DEFLATED;
  if (!result.deflated) result.bytes = std::move(data);
  return result;
}
