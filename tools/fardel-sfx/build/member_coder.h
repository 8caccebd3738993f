// The members' data, read and coded ahead of the ZIP writer on the
// threads the build may use, and handed to it one member at a time, in
// the members' order (member_data.h says what it holds).
//
// Files are cut into chunks (member_chunk.h), which the workers take in
// order (worker_pool.h), in batches: a chunk of a large file makes one,
// the chunks of small files are gathered up to BATCH_BYTES or
// BATCH_CHUNKS, so that a tree of small files does not cost a hand-over
// between threads per file. The writer takes the results back in the same
// order: a member of one chunk as it is, a larger member's chunks one
// after the other into its scratch file, their CRC-32s combined into the
// file's. Whatever went wrong with a chunk, or with opening its file, is
// refused when the writer reaches it, so that a build refuses what it
// would refuse on one thread, with the same message.
//
// Memory stays bounded whatever the inputs: chunks are given out at most
// AHEAD_CHUNKS_PER_THREAD chunks' worth of bytes, and AHEAD_JOBS_PER_THREAD
// jobs, per thread ahead of the writer (the jobs' count also bounds the
// files held open). A chunk holds its input and its output while it is
// compressed, and its output until the writer takes it.
#pragma once

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "tools/fardel-sfx/build/member_chunk.h"
#include "tools/fardel-sfx/build/member_data.h"
#include "tools/fardel-sfx/build/member_scan.h"
#include "tools/fardel-sfx/build/worker_pool.h"

constexpr unsigned BUILD_THREADS_MAX = 128;
constexpr uint64_t AHEAD_CHUNKS_PER_THREAD = 2;
constexpr size_t AHEAD_JOBS_PER_THREAD = 32;
constexpr size_t AHEAD_JOBS_MAX = 512;   // files held open at once, far below the usual limit of 1,024
constexpr uint64_t BATCH_BYTES = 128u << 10;
constexpr size_t BATCH_CHUNKS = 64;

class MemberCoder {
 public:
  // level 0 stores every member; threads from 1 to BUILD_THREADS_MAX.
  MemberCoder(const std::vector<MemberSource>& members, int level, unsigned threads, const std::string& outputName);
  ~MemberCoder();
  MemberCoder(const MemberCoder&) = delete;
  MemberCoder& operator=(const MemberCoder&) = delete;

  // The next member's data; folders have none. Counts progress by the
  // bytes read.
  MemberData Next();

 private:
  // A file whose chunks are being given out or taken back.
  struct OpenedMember {
    int file;          // -1: the open failed, with openError
    int openError;
    uint64_t size;     // when it was opened
    size_t chunks;
    size_t chunksGiven;
  };
  // Chunks handed to one worker together.
  struct PendingBatch {
    std::vector<ChunkJob> jobs;
    std::vector<ChunkResult> results;
    uint64_t bytes = 0;
    size_t taken = 0;          // results the writer has taken
    bool submitted = false;
    PoolTask task;
  };

  void GiveOutChunks();
  void OpenNextFile();
  void GiveOutChunk(OpenedMember& member);
  void Submit(PendingBatch& batch);
  ChunkResult TakeChunk(const std::string& path, size_t* size);
  MemberData SoleChunkMember(const MemberSource& member, OpenedMember& opened);
  MemberData ChunkedMember(const MemberSource& member, OpenedMember& opened);
  MemberData DataOf(const MemberSource& member, uint16_t method, uint32_t crc, uint64_t packed) const;

  const std::vector<MemberSource>& members_;
  int level_;
  std::string outputName_;
  uint64_t aheadBytesLimit_;
  size_t aheadJobsLimit_;
  size_t nextToOpen_ = 0;     // index in members_
  size_t nextToHand_ = 0;
  std::deque<OpenedMember> opened_;   // files, in member order, not yet handed out
  std::deque<PendingBatch> batches_;  // given out, not all taken back
  uint64_t aheadBytes_ = 0;           // of the chunks given out and not taken back
  size_t aheadChunks_ = 0;
  WorkerPool pool_;
};
