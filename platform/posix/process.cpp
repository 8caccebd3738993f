// Host process services. There is no module of the program's own to report,
// so the front end names the file being unpacked; cursors and the shell's
// folder browser do not exist here.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"
#include "platform/posix/posix_hooks.h"

static char ModuleFileName[4096];

// Reported as Windows 4.0: the version word keeps the major version in its
// low byte.
constexpr uint32_t HOST_REPORTED_VERSION = 4;

void PosixSetModuleFileName(const char* path) { snprintf(ModuleFileName, sizeof(ModuleFileName), "%s", path); }

InstanceHandle PlatformModuleInstance() { return nullptr; }
void PlatformExitProcess(uint32_t code) { exit(static_cast<int>(code)); }
const char* PlatformCommandLine() { return ""; }
uint32_t PlatformVersion() { return HOST_REPORTED_VERSION; }
void PlatformSetQuietErrorMode() {}

// Like GetModuleFileNameA: the name cut to fit, and the length copied.
uint32_t PlatformModuleFileName(InstanceHandle, char* path, uint32_t size) {
  if (size == 0) return 0;
  snprintf(path, size, "%s", ModuleFileName);
  return static_cast<uint32_t>(strlen(path));
}

CursorHandle PlatformWaitCursor() { return nullptr; }
CursorHandle PlatformArrowCursor() { return nullptr; }
void PlatformSetCursor(CursorHandle) {}

ModuleHandle PlatformLoadShell() { return nullptr; }
void* PlatformFindEntry(ModuleHandle, const char*) { return nullptr; }
void PlatformUnloadModule(ModuleHandle) {}
