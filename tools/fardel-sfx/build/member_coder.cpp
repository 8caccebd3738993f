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

MemberCoder::MemberCoder(const std::vector<MemberSource>& members, int level, unsigned threads,
                         const std::string& outputName)
    : members_(members),
      level_(level),
      outputName_(outputName),
      aheadBytesLimit_(threads * AHEAD_CHUNKS_PER_THREAD * CHUNK_SIZE),
      aheadJobsLimit_(std::min(threads * AHEAD_JOBS_PER_THREAD, AHEAD_JOBS_MAX)),
      pool_(threads) {}

// No worker may read a file once it is closed.
MemberCoder::~MemberCoder() {
  pool_.Stop();
  for (OpenedMember& member : opened_) {
    if (member.file >= 0) ::close(member.file);
  }
}

// Tops the chunks ahead of the writer up to the limits.
void MemberCoder::GiveOutChunks() {
  while (aheadBytes_ < aheadBytesLimit_ && aheadChunks_ < aheadJobsLimit_) {
    if (opened_.empty() || opened_.back().chunksGiven == opened_.back().chunks) {
      while (nextToOpen_ < members_.size() && members_[nextToOpen_].directory) ++nextToOpen_;
      if (nextToOpen_ == members_.size()) return;
      OpenNextFile();
      continue;
    }
    GiveOutChunk(opened_.back());
  }
}

void MemberCoder::OpenNextFile() {
  OpenedMember member{::open(members_[nextToOpen_++].path.c_str(), O_RDONLY | O_CLOEXEC), 0, 0, 0, 0};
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
  opened_.push_back(member);
}

void MemberCoder::GiveOutChunk(OpenedMember& member) {
  uint64_t offset = uint64_t(member.chunksGiven) * CHUNK_SIZE;
  size_t size = size_t(std::min<uint64_t>(CHUNK_SIZE, member.size - offset));
  member.chunksGiven += 1;
  if (batches_.empty() || batches_.back().submitted) batches_.emplace_back();
  PendingBatch& batch = batches_.back();
  batch.jobs.push_back(
      ChunkJob{member.file, offset, size, member.chunks == 1, member.chunksGiven == member.chunks, level_});
  batch.bytes += size;
  aheadBytes_ += size;
  aheadChunks_ += 1;
  if (batch.bytes >= BATCH_BYTES || batch.jobs.size() == BATCH_CHUNKS) Submit(batch);
}

void MemberCoder::Submit(PendingBatch& batch) {
  batch.submitted = true;
  batch.task.run = [&batch] {
    batch.results.reserve(batch.jobs.size());
    for (const ChunkJob& job : batch.jobs) batch.results.push_back(RunChunkJob(job));
  };
  pool_.Submit(&batch.task);
}

// The oldest chunk's result, once it is there; what went wrong with it is
// refused now, in member order. A batch the writer waits for goes out as
// it is, full or not.
ChunkResult MemberCoder::TakeChunk(const std::string& path, size_t* size) {
  GiveOutChunks();
  PendingBatch& batch = batches_.front();
  if (!batch.submitted) Submit(batch);
  pool_.Wait(&batch.task);
  ChunkResult result = std::move(batch.results[batch.taken]);
  *size = batch.jobs[batch.taken].size;
  batch.taken += 1;
  if (batch.taken == batch.jobs.size()) batches_.pop_front();
  aheadBytes_ -= *size;
  aheadChunks_ -= 1;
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
  GiveOutChunks();
  return result;
}

MemberData MemberCoder::DataOf(const MemberSource& member, uint16_t method, uint32_t crc, uint64_t packed) const {
  const OpenedMember& opened = opened_.front();
  return MemberData{method, crc, uint32_t(opened.size), uint32_t(packed), {}, nullptr, packed, false, 0, member.path,
                    outputName_};
}

MemberData MemberCoder::SoleChunkMember(const MemberSource& member, OpenedMember& opened) {
  size_t size;
  ChunkResult result = TakeChunk(member.path, &size);
  ::close(opened.file);
  opened.file = -1;
  MemberData data = DataOf(member, result.deflated ? ZIP_METHOD_DEFLATED : ZIP_METHOD_STORED, result.crc,
                           result.bytes.size());
  data.whole = std::move(result.bytes);
  return data;
}

MemberData MemberCoder::ChunkedMember(const MemberSource& member, OpenedMember& opened) {
  std::FILE* scratch = level_ != 0 ? CreateScratchFile(outputName_) : nullptr;
  uint32_t crc = 0;
  uint64_t packed = 0;
  for (size_t index = 0; index < opened.chunks; ++index) {
    size_t size;
    ChunkResult result = TakeChunk(member.path, &size);
    crc = uint32_t(Compression().crc32_combine(crc, result.crc, z_off_t(size)));
    if (scratch == nullptr) continue;
    if (std::fwrite(result.bytes.data(), 1, result.bytes.size(), scratch) != result.bytes.size()) {
      RefuseSystemError(EXIT_UNREADABLE, outputName_);
    }
    packed += result.bytes.size();
  }
  if (scratch != nullptr && packed < opened.size) {
    ::close(opened.file);
    opened.file = -1;
    if (std::fflush(scratch) != 0 || std::fseek(scratch, 0, SEEK_SET) != 0) RefuseSystemError(EXIT_UNREADABLE, outputName_);
    MemberData data = DataOf(member, ZIP_METHOD_DEFLATED, crc, packed);
    data.source = scratch;
    return data;
  }
  if (scratch != nullptr) std::fclose(scratch);
  std::FILE* input = ::lseek(opened.file, 0, SEEK_SET) == 0 ? ::fdopen(opened.file, "rb") : nullptr;
  if (input == nullptr) RefuseSystemError(EXIT_UNREADABLE, member.path);
  opened.file = -1;
  MemberData data = DataOf(member, ZIP_METHOD_STORED, crc, opened.size);
  data.source = input;
  data.rereading = true;
  return data;
}

MemberData MemberCoder::Next() {
  const MemberSource& member = members_[nextToHand_++];
  if (member.directory) {
    return MemberData{ZIP_METHOD_STORED, 0, 0, 0, {}, nullptr, 0, false, 0, member.path, outputName_};
  }
  GiveOutChunks();   // opens this member's file, if it is not open yet
  OpenedMember& opened = opened_.front();
  if (opened.file < 0) {
    errno = opened.openError;
    RefuseSystemError(EXIT_UNREADABLE, member.path);
  }
  CheckInputSize(member.path, opened.size);
  MemberData data = opened.chunks == 1 ? SoleChunkMember(member, opened) : ChunkedMember(member, opened);
  opened_.pop_front();
  return data;
}
