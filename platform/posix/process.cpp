// Host process services. There is no module of the program's own to report,
// so the front end names the file being unpacked; cursors and the shell's
// folder browser do not exist here.
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"
#include "platform/posix/posix_hooks.h"

static char ModuleFileName[4096];

// Reported as Windows 4.0: the version word keeps the major version in its
// low byte.
constexpr uint32_t HOST_REPORTED_VERSION = 4;

// source cut to fit capacity with its terminating zero; the length copied.
// Not snprintf: its formatting code would be one more 64 KB block of the C
// library resident in every run.
static uint32_t CopyCutToFit(char* destination, const char* source, uint32_t capacity) {
  if (capacity == 0) return 0;
  size_t length = strnlen(source, capacity - 1);
  memcpy(destination, source, length);
  destination[length] = 0;
  return static_cast<uint32_t>(length);
}

void PosixSetModuleFileName(const char* path) { CopyCutToFit(ModuleFileName, path, sizeof(ModuleFileName)); }

InstanceHandle PlatformModuleInstance() { return nullptr; }
void PlatformExitProcess(uint32_t code) { exit(static_cast<int>(code)); }
const char* PlatformCommandLine() { return ""; }
uint32_t PlatformVersion() { return HOST_REPORTED_VERSION; }
void PlatformSetQuietErrorMode() {}

// Like GetModuleFileNameA: the name cut to fit, and the length copied.
uint32_t PlatformModuleFileName(InstanceHandle, char* path, uint32_t size) {
  return CopyCutToFit(path, ModuleFileName, size);
}

CursorHandle PlatformWaitCursor() { return nullptr; }
CursorHandle PlatformArrowCursor() { return nullptr; }
void PlatformSetCursor(CursorHandle) {}

void PlatformLimitLibrarySearch() {}
void PlatformPrepareControls() {}
ModuleHandle PlatformLoadSystemLibrary(const char*) { return nullptr; }
void* PlatformFindEntry(ModuleHandle, const char*) { return nullptr; }
void PlatformUnloadModule(ModuleHandle) {}
