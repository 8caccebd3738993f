// Host memory blocks. Every kind of Win32 block the core asks for is a
// zero-filled heap block here; the sanitizers then see every use. Local
// blocks (the work buffers and decoding tables) are counted, so that tests
// can tell how often the core allocates.
#include <stdlib.h>

#include "platform/platform.h"
#include "platform/posix/posix_hooks.h"

// A zero-size request still gives a distinct block, as the Win32 calls do.
static void* ZeroFilled(uint32_t size) { return calloc(size == 0 ? 1 : size, 1); }

static uint64_t LocalAllocations = 0;

void* PlatformLocalAlloc(uint32_t size) {
  ++LocalAllocations;
  return ZeroFilled(size);
}
uint64_t PosixLocalAllocations() { return LocalAllocations; }
void PlatformLocalFree(void* block) { free(block); }
void* PlatformGlobalAllocFixed(uint32_t size) { return ZeroFilled(size); }
void* PlatformGlobalAllocMovable(uint32_t size) { return ZeroFilled(size); }
void PlatformGlobalFree(void* pointer) { free(pointer); }
