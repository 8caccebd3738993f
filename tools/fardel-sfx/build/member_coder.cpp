// Coding the members' data ahead of the writer (see member_coder.h).
#include "tools/fardel-sfx/build/member_coder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/zip_format.h"
#include "tools/fardel-sfx/build/build_progress.h"
#include "tools/fardel-sfx/build/compression_library.h"
#include "tools/fardel-sfx/build/temporary_output.h"
#include "tools/fardel-sfx/shared/refuse.h"

void StartMemberCoder(MemberCoder& coder, const std::vector<MemberSource>& members, int level, unsigned threads,
                      const std::string& outputName) {
  coder.members = &members;
  coder.level = level;
  coder.outputName = outputName;
  coder.aheadBytesLimit = threads * AHEAD_CHUNKS_PER_THREAD * CHUNK_SIZE;
  coder.aheadJobsLimit = std::min(threads * AHEAD_JOBS_PER_THREAD, AHEAD_JOBS_MAX);
  StartPool(coder.pool, threads);
}

// No worker may read a file once it is closed.
void EndMemberCoder(MemberCoder& coder) {
  StopPool(coder.pool);
  for (OpenedMember& member : coder.opened) {
    if (member.file >= 0) ::close(member.file);
  }
}

namespace {

void OpenNextFile(MemberCoder& coder) {
  OpenedMember member{::open((*coder.members)[coder.nextToOpen++].path.c_str(), O_RDONLY | O_CLOEXEC), 0, 0, 0, 0};
  struct stat info;
  if (member.file < 0 || ::fstat(member.file, &info) != 0) {
    member.openError = errno;   // refused when the writer reaches the member
    if (member.file >= 0) ::close(member.file);
    member.file = -1;
  } else {
    member.size = uint64_t(info.st_size);
    // Every file has a chunk, an empty one too: its last chunk checks
    // that the file ends where it did when it was opened. A file too
    // large for a member has none; it is refused by its size.
    member.chunks = member.size > ZIP_OFFSET_LIMIT ? 0 : std::max<uint64_t>(1, (member.size + CHUNK_SIZE - 1) / CHUNK_SIZE);
  }
  coder.opened.push_back(member);
}

void SubmitBatch(MemberCoder& coder, PendingBatch& batch) {
  batch.submitted = true;
  batch.task.run = [&batch] {
    batch.results.reserve(batch.jobs.size());
    for (const ChunkJob& job : batch.jobs) batch.results.push_back(RunChunkJob(job));
  };
  PoolSubmit(coder.pool, &batch.task);
}

void GiveOutChunk(MemberCoder& coder, OpenedMember& member) {
  uint64_t offset = uint64_t(member.chunksGiven) * CHUNK_SIZE;
  size_t size = size_t(std::min<uint64_t>(CHUNK_SIZE, member.size - offset));
  member.chunksGiven += 1;
  if (coder.batches.empty() || coder.batches.back().submitted) coder.batches.emplace_back();
  PendingBatch& batch = coder.batches.back();
  batch.jobs.push_back(
      ChunkJob{member.file, offset, size, member.chunks == 1, member.chunksGiven == member.chunks, coder.level});
  batch.bytes += size;
  coder.aheadBytes += size;
  coder.aheadChunks += 1;
  if (batch.bytes >= BATCH_BYTES || batch.jobs.size() == BATCH_CHUNKS) SubmitBatch(coder, batch);
}

// Tops the chunks ahead of the writer up to the limits.
void GiveOutChunks(MemberCoder& coder) {
  const std::vector<MemberSource>& members = *coder.members;
  while (coder.aheadBytes < coder.aheadBytesLimit && coder.aheadChunks < coder.aheadJobsLimit) {
    if (coder.opened.empty() || coder.opened.back().chunksGiven == coder.opened.back().chunks) {
      while (coder.nextToOpen < members.size() && members[coder.nextToOpen].directory) ++coder.nextToOpen;
      if (coder.nextToOpen == members.size()) return;
      OpenNextFile(coder);
      continue;
    }
    GiveOutChunk(coder, coder.opened.back());
  }
}

// The oldest chunk's result, once it is there; what went wrong with it is
// refused now, in member order. A batch the writer waits for goes out as
// it is, full or not.
ChunkResult TakeChunk(MemberCoder& coder, const std::string& path, size_t* size) {
  GiveOutChunks(coder);
  PendingBatch& batch = coder.batches.front();
  if (!batch.submitted) SubmitBatch(coder, batch);
  PoolWait(coder.pool, &batch.task);
  ChunkResult result = std::move(batch.results[batch.taken]);
  *size = batch.jobs[batch.taken].size;
  batch.taken += 1;
  if (batch.taken == batch.jobs.size()) coder.batches.pop_front();
  coder.aheadBytes -= *size;
  coder.aheadChunks -= 1;
  switch (result.failure) {
    case ChunkFailure::NONE:
      break;
    case ChunkFailure::READ_ERROR:
      errno = result.error;
      RefuseSystemError(EXIT_UNREADABLE, path);
    case ChunkFailure::CHANGED:
      RefuseChangedInput(path);
    case ChunkFailure::NO_MEMORY:
      Refuse(EXIT_UNREADABLE, "out of memory for the compressor");
  }
  AdvanceProgress(*size);
  GiveOutChunks(coder);
  return result;
}

MemberData DataOf(const MemberCoder& coder, const MemberSource& member, uint16_t method, uint32_t crc,
                  uint64_t packed) {
  const OpenedMember& opened = coder.opened.front();
  return MemberData{method, crc, uint32_t(opened.size), uint32_t(packed), {}, nullptr, packed, false, 0, member.path,
                    coder.outputName};
}

MemberData SoleChunkMember(MemberCoder& coder, const MemberSource& member, OpenedMember& opened) {
  size_t size;
  ChunkResult result = TakeChunk(coder, member.path, &size);
  ::close(opened.file);
  opened.file = -1;
  MemberData data = DataOf(coder, member, result.deflated ? ZIP_METHOD_DEFLATED : ZIP_METHOD_STORED, result.crc,
                           result.bytes.size());
  data.whole = std::move(result.bytes);
  return data;
}

MemberData ChunkedMember(MemberCoder& coder, const MemberSource& member, OpenedMember& opened) {
  std::FILE* scratch = coder.level != 0 ? CreateScratchFile(coder.outputName) : nullptr;
  uint32_t crc = 0;
  uint64_t packed = 0;
  for (size_t index = 0; index < opened.chunks; ++index) {
    size_t size;
    ChunkResult result = TakeChunk(coder, member.path, &size);
    crc = uint32_t(Compression().crc32_combine(crc, result.crc, z_off_t(size)));
    if (scratch == nullptr) continue;
    if (std::fwrite(result.bytes.data(), 1, result.bytes.size(), scratch) != result.bytes.size()) {
      RefuseSystemError(EXIT_UNREADABLE, coder.outputName);
    }
    packed += result.bytes.size();
  }
  if (scratch != nullptr && packed < opened.size) {
    ::close(opened.file);
    opened.file = -1;
    if (std::fflush(scratch) != 0 || std::fseek(scratch, 0, SEEK_SET) != 0) {
      RefuseSystemError(EXIT_UNREADABLE, coder.outputName);
    }
    MemberData data = DataOf(coder, member, ZIP_METHOD_DEFLATED, crc, packed);
    data.source = scratch;
    return data;
  }
  if (scratch != nullptr) std::fclose(scratch);
  std::FILE* input = ::lseek(opened.file, 0, SEEK_SET) == 0 ? ::fdopen(opened.file, "rb") : nullptr;
  if (input == nullptr) RefuseSystemError(EXIT_UNREADABLE, member.path);
  opened.file = -1;
  MemberData data = DataOf(coder, member, ZIP_METHOD_STORED, crc, opened.size);
  data.source = input;
  data.rereading = true;
  return data;
}

}  // namespace

MemberData NextMemberData(MemberCoder& coder) {
  const MemberSource& member = (*coder.members)[coder.nextToHand++];
  if (member.directory) {
    return MemberData{ZIP_METHOD_STORED, 0, 0, 0, {}, nullptr, 0, false, 0, member.path, coder.outputName};
  }
  GiveOutChunks(coder);   // opens this member's file, if it is not open yet
  OpenedMember& opened = coder.opened.front();
  if (opened.file < 0) {
    errno = opened.openError;
    RefuseSystemError(EXIT_UNREADABLE, member.path);
  }
  CheckInputSize(member.path, opened.size);
  MemberData data = opened.chunks == 1 ? SoleChunkMember(coder, member, opened) : ChunkedMember(coder, member, opened);
  coder.opened.pop_front();
  return data;
}
