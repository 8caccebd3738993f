// State shared by the files of the host platform layer (installed through
// posix_hooks.h by front ends and tests).
#pragma once

#include <limits.h>

#include "platform/posix/posix_hooks.h"

constexpr uint32_t HOST_PATH_SIZE = PATH_MAX;

extern MessageBoxHandler InstalledMessageBoxHandler;   // messages.cpp
extern ItemMessageHandler InstalledItemMessageHandler; // messages.cpp
extern bool DiscardOutput;                             // files.cpp: test mode
const char* PosixDriveFolder(char letter);             // host_paths.cpp: null when unmapped
