// Little-endian reads and writes of 16- and 32-bit fields in byte buffers.
//
// ZIP records and the envelope header are little-endian on disk; these
// helpers keep the tool independent of the host's byte order and of
// structure padding.
#pragma once

#include <stdint.h>

#include <vector>

inline uint16_t GetLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void PutLe16(uint8_t* p, uint16_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
}

inline void PutLe32(uint8_t* p, uint32_t value) {
  PutLe16(p, uint16_t(value));
  PutLe16(p + 2, uint16_t(value >> 16));
}

inline void AppendLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
  AppendLe16(out, uint16_t(value));
  AppendLe16(out, uint16_t(value >> 16));
}
