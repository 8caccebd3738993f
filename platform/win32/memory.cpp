// Win32 memory blocks: zero-filled fixed local blocks for work buffers,
// fixed or movable global blocks (locked) for texts and dialog templates.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/out_of_line.h"

void* PlatformLocalAlloc(uint32_t size) { return LocalAlloc(LPTR, size); }

PLATFORM_OUT_OF_LINE void PlatformLocalFree(void* block) { LocalFree(block); }

static void* LockedGlobalBlock(UINT flags, uint32_t size) {
  HGLOBAL handle = GlobalAlloc(flags, size);
  return handle != nullptr ? GlobalLock(handle) : nullptr;
}

void* PlatformGlobalAllocFixed(uint32_t size) { return LockedGlobalBlock(GPTR, size); }

void* PlatformGlobalAllocMovable(uint32_t size) { return LockedGlobalBlock(GMEM_MOVEABLE | GMEM_ZEROINIT, size); }

void PlatformGlobalFree(void* pointer) {
  HGLOBAL handle = GlobalHandle(pointer);
  GlobalUnlock(handle);
  GlobalFree(handle);
}
