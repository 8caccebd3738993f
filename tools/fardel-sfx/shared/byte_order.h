// Little-endian fields appended to a growing buffer, beside the reads and
// writes in place of common/byte_order.h.
#pragma once

#include <stdint.h>

#include <vector>

#include "common/byte_order.h"

inline void AppendLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
  AppendLe16(out, uint16_t(value));
  AppendLe16(out, uint16_t(value >> 16));
}
