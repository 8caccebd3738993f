// Compressing one member's data as a raw deflate stream.
#pragma once

#include <stdint.h>

#include <vector>

constexpr int DEFLATE_LEVEL_STORE = 0;     // members are stored, not compressed
constexpr int DEFLATE_LEVEL_DEFAULT = 12;  // the smallest output
constexpr int DEFLATE_LEVEL_MAX = 12;

// Compresses data at level (1..DEFLATE_LEVEL_MAX) into packed. Returns
// false, leaving packed empty, when the stream would not be smaller than
// the data itself; the member is then stored.
bool DeflateMember(const std::vector<uint8_t>& data, int level, std::vector<uint8_t>* packed);
