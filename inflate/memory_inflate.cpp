// In-memory inflating (see memory_inflate.h).
#include "inflate/memory_inflate.h"

int InflateInMemory(const uint8_t* input, uint32_t size, uint8_t* destination) {
  BeginInMemoryInflate(input, size, destination);
  int result = Inflate();
  EndInMemoryInflate();
  return result;
}
