// The archive I/O state of the process: the two 2048-byte block buffers,
// allocated during start-up like the start-up's other work blocks (each
// through the one allocation that gives up when there is no memory), and
// the release of everything the envelope and the unpacking left open when
// the program ends (the inflater's fixed-code tables among them).
#include "archive/archive_state.h"
#include "archive/written_files.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "inflate/inflate_state.h"
#include "startup/io_buffers.h"

void* AllocateStartupBlock(uint32_t size) {
  void* block = PlatformLocalAlloc(size);
  if (block == nullptr) ReportHeaderCorrupt();
  return block;
}

void AllocateIoBuffers() {
  InputBuffer = static_cast<uint8_t*>(AllocateStartupBlock(IO_BUFFER_ALLOCATION));
  StagingBuffer = static_cast<uint8_t*>(AllocateStartupBlock(IO_BUFFER_ALLOCATION));
}

static void ReleaseBlock(uint8_t** block) {
  if (*block != nullptr) PlatformLocalFree(*block);
  *block = nullptr;
}

void ReleaseIoState() {
  ForgetWrittenFiles();
  ReleaseBlock(&SlideWindow);
  ReleaseFixedTables();
  ReleaseBlock(&InputBuffer);
  ReleaseBlock(&StagingBuffer);
  CloseFileIfOpen(&ArchiveFile);
  CloseFileIfOpen(&OutputFile);
}
