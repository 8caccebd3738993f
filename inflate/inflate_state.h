// Shared state of the decompression subsystem: the sliding window of the
// inflater and the CRC-32 register.
//
// Single instances: one deflate stream is decoded at a time, and one CRC
// check runs at a time (the envelope at start-up, then one member after
// another).
#pragma once

#include <stdint.h>

// ---- Inflater (inflater.cpp, decode_table.cpp) --------------------------------

constexpr uint32_t WINDOW_SIZE = 32768;             // the deflate window
constexpr uint32_t WINDOW_ALLOCATION = 32776;       // allocated at start-up

// Results of Inflate and its block routines.
constexpr int INFLATE_OK = 0;
constexpr int INFLATE_BAD_DATA = 1;
constexpr int INFLATE_BAD_BLOCK = 2;   // block type 3, or an over-subscribed code

extern uint8_t* SlideWindow;          // 32776 bytes, allocated by the envelope at start-up

// Decodes one raw deflate stream from NextByte into the output staging.
int Inflate();
// Releases the fixed code's tables, which the first fixed block builds and
// every later one reuses; part of the teardown of the I/O state.
void ReleaseFixedTables();

// ---- CRC-32 (crc32.cpp) ------------------------------------------------------

constexpr uint32_t CRC32_POLYNOMIAL = 0xEDB88320;   // reflected, ISO 3309 / ZIP
constexpr uint32_t CRC32_PRESET = 0xFFFFFFFF;

extern uint32_t Crc32Table[256];      // built once at start-up, constant after
extern uint32_t RunningCrc;           // the uncomplemented running value

void BuildCrc32Table();
void Crc32Update(const uint8_t* buffer, uint32_t length);
