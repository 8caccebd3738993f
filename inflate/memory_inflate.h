// Inflating a deflate stream that lies in memory into a buffer in memory:
// the program's own deflated data (the message table with the dialog
// templates behind its texts), unpacked at start-up through the inflater
// that unpacks archive members. The staging's in-memory mode is on
// meanwhile: a full buffer is neither counted, checked nor written, and
// the output runs on through the caller's buffer.
#pragma once

#include <stdint.h>

#include "inflate/inflate_state.h"
#include "stream/stream_state.h"

// Points the input at the size bytes at input and the output at
// destination, and switches the in-memory mode on. The bit reader may ask
// for a byte past the stream's last code: with no member data left
// (CompressedSize 0) it gets none, and never a read of the archive (a
// front end may load the table again after a run that ended mid-member).
// Inlined: the stub runs it once.
inline __attribute__((always_inline)) void BeginInMemoryInflate(const uint8_t* input, uint32_t size,
                                                                uint8_t* destination) {
  InputAvailable = static_cast<int32_t>(size);
  InputCursor = input;
  CurrentLocalHeader.CompressedSize = 0;
  InMemoryMode = 1;
  OutputCursor = destination;
  StagedCount = 0;
}

// Back to member input: the in-memory mode off, no block behind the input.
inline __attribute__((always_inline)) void EndInMemoryInflate() {
  InMemoryMode = 0;
  InputCursor = nullptr;
}

// Inflates the size bytes at input into destination, which receives the
// unpacked bytes contiguously from its start; OutputCursor is left one past
// the last. Gives Inflate's result, which the program itself does not look
// at: its deflated data is covered by the envelope's CRC check.
int InflateInMemory(const uint8_t* input, uint32_t size, uint8_t* destination);
