// One chunk of a member's file: read, its CRC-32 taken, and compressed,
// on whichever thread runs it (member_coder.h hands the chunks out and
// takes them back in order). A member's file is cut into chunks of
// CHUNK_SIZE bytes, the last one shorter; a member of one chunk is
// compressed whole, as one deflate stream, and a larger member's chunks
// each become a part of its stream (deflate_part.h).
//
// Chunks are independent of each other and of the number of threads, so
// the output is the same for any. A chunk touches nothing but its job,
// its result and the libraries' thread-safe calls; what goes wrong is
// kept in the result, for the writer to refuse in member order.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Large enough that the matches lost at each start cost next to nothing
// (the window is 32 KiB), small enough that every core gets a share of a
// big file and that a chunk's buffers fit the memory allowed per thread.
constexpr size_t CHUNK_SIZE = 2u << 20;

struct ChunkJob {
  int file;          // the member's input, read at offset, never moved
  uint64_t offset;
  size_t size;
  bool sole;         // the member's only chunk
  bool last;         // its last chunk: the file must end behind it
  int level;         // 0: the CRC-32 alone, the member is stored
};

enum class ChunkFailure {
  NONE,
  READ_ERROR,    // a read failed: error holds errno
  CHANGED,       // the file ended early, or goes on past the member's size
  NO_MEMORY,     // no compressor
};

struct ChunkResult {
  ChunkFailure failure;
  int error;
  uint32_t crc;                 // of the chunk's bytes
  bool deflated;                // a sole chunk's bytes are its deflate stream, not its data
  std::vector<uint8_t> bytes;   // a sole chunk's data as stored; a larger member's chunk as a part
                                // of its stream; nothing at level 0 for a larger member
};

ChunkResult RunChunkJob(const ChunkJob& job);
