// Shared state of the inflater: its sliding window and its results.
//
// Single instance: one deflate stream is decoded at a time.
#pragma once

#include <stdint.h>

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
