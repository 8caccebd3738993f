// The archive I/O state of the process (io_buffers.cpp): the block buffers
// and the other work blocks allocated at start-up, and the release at exit
// of everything the envelope and the unpacking left open.
#pragma once

#include <stdint.h>

// A zero-filled local block for the start-up's work. The program cannot go
// on without it, so a failure ends the program with the header-corrupt
// text.
void* AllocateStartupBlock(uint32_t size);
void AllocateIoBuffers();
void ReleaseIoState();
