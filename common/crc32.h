// CRC-32 of ZIP: the byte table and the one running register (crc32.cpp).
//
// Single instance: one check runs at a time (the envelope at start-up,
// then one member after another); the traditional cipher reads the table.
#pragma once

#include <stdint.h>

constexpr uint32_t CRC32_POLYNOMIAL = 0xEDB88320;   // reflected, ISO 3309 / ZIP
constexpr uint32_t CRC32_PRESET = 0xFFFFFFFF;

extern uint32_t Crc32Table[256];      // built once at start-up, constant after
extern uint32_t RunningCrc;           // the uncomplemented running value

void BuildCrc32Table();
void Crc32Update(const uint8_t* buffer, uint32_t length);
