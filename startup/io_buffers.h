// The archive I/O state of the process (io_buffers.cpp): the block buffers
// allocated at start-up, and the release at exit of everything the
// envelope and the unpacking left open.
#pragma once

void AllocateIoBuffers();
void ReleaseIoState();
