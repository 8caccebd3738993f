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

// files.cpp: the system calls of the file layer, counted. Reads and
// writes give the bytes moved and set failed when the system reported a
// failure; the seek takes lseek's origins and gives the new position, or -1.
uint32_t ReadOnceFromSystem(FileHandle file, uint8_t* buffer, uint32_t count, bool* failed);
uint32_t ReadFromSystem(FileHandle file, uint8_t* buffer, uint32_t count, bool* failed);   // to count or the end
uint32_t WriteToSystem(FileHandle file, const uint8_t* data, uint32_t count, bool* failed);
int64_t SeekInSystem(FileHandle file, int64_t offset, int whence);
// read_ahead.cpp: a file opened for reading gets its block; closing releases it.
void AttachReadAhead(FileHandle file);
void DetachReadAhead(FileHandle file);
// write_behind.cpp: a created file gathers its writes; closing hands on
// what it holds and frees the block for the next file.
void AttachWriteBehind(FileHandle file);
void DetachWriteBehind(FileHandle file);
