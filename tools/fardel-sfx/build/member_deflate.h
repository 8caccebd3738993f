// Compressing one buffer of member data as a complete raw deflate stream,
// with libdeflate, which compresses whole buffers at the best ratio its
// level allows. Any thread may call it: each keeps compressors of its own.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

constexpr int DEFLATE_LEVEL_STORE = 0;     // members are stored, not compressed
constexpr int DEFLATE_LEVEL_FASTEST = 1;
constexpr int DEFLATE_LEVEL_DEFAULT = 12;  // the smallest output
constexpr int DEFLATE_LEVEL_MAX = 12;

enum class DeflateOutcome {
  DEFLATED,      // packed holds the stream, smaller than the data
  NOT_SMALLER,   // the data is to be stored; packed is empty
  NO_MEMORY,     // no compressor could be allocated
};

// Compresses the size bytes at data at level (DEFLATE_LEVEL_FASTEST to
// DEFLATE_LEVEL_MAX) into packed, its last block marked final. Empty data
// is never smaller stored than deflated.
DeflateOutcome DeflateBuffer(const uint8_t* data, size_t size, int level, std::vector<uint8_t>* packed);
