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

// A file whose chunks are being given out or taken back.
struct OpenedMember {
  int file;          // -1: the open failed, with openError
  int openError;     // errno of the failed open or fstat
  uint64_t size;     // when it was opened
  size_t chunks;     // all of its chunks; 0 for a file too large for a member
  size_t chunksGiven;   // of those, the ones given out so far
};

// Chunks handed to one worker together.
struct PendingBatch {
  std::vector<ChunkJob> jobs;
  std::vector<ChunkResult> results;   // the jobs', in their order, once the task is done
  uint64_t bytes = 0;        // the jobs' input
  size_t taken = 0;          // results the writer has taken
  bool submitted = false;    // to the pool: no more jobs join it
  PoolTask task;             // runs the jobs
};

// The coding of one build's members. A coder must stay where it is from
// StartMemberCoder to EndMemberCoder: its workers point into it.
struct MemberCoder {
  const std::vector<MemberSource>* members = nullptr;   // the build's, in archive order
  int level = 0;                // 0 stores every member
  std::string outputName;       // the output, named when writing a scratch file fails
  uint64_t aheadBytesLimit = 0;   // the most bytes of chunks ahead of the writer
  size_t aheadJobsLimit = 0;      // the most chunks ahead of the writer
  size_t nextToOpen = 0;        // index in members
  size_t nextToHand = 0;        // index in members of the next member NextMemberData hands over
  std::deque<OpenedMember> opened;    // files, in member order, not yet handed out
  std::deque<PendingBatch> batches;   // given out, not all taken back
  uint64_t aheadBytes = 0;            // of the chunks given out and not taken back
  size_t aheadChunks = 0;             // chunks given out and not taken back
  WorkerPool pool;                    // runs the batches
};

// Starts coding members, which must outlive the coder; level 0 stores
// every member; threads from 1 to BUILD_THREADS_MAX.
void StartMemberCoder(MemberCoder& coder, const std::vector<MemberSource>& members, int level, unsigned threads,
                      const std::string& outputName);
// The next member's data; folders have none. Counts progress by the
// bytes read.
MemberData NextMemberData(MemberCoder& coder);
// Stops the workers and closes the files still open. A coder that was
// started is ended before it goes, unless the process ends first.
void EndMemberCoder(MemberCoder& coder);
