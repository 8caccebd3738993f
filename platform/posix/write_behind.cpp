// Write-behind of the host's output file. The core writes a member in
// 2048-byte blocks and checks the result of each (CheckWrite), as the stub
// does through the Win32 handle calls; on the host each would be a system
// call. So the file the core creates gathers its writes in one block of
// POSIX_WRITE_BEHIND_SIZE bytes, handed to the system whenever it is full
// and at the end of the member: the core calls PlatformFlushFile after the
// member's last write and reports its failure as a write error of that
// member. Setting the file's time, a seek and closing the file hand on
// what is held as well.
//
// A hand-over that fails makes the write (or the flush) during which it
// happened fail. From then on every write to that file fails and nothing
// more reaches it, so the file holds a prefix of what was written, as the
// stub leaves it after a failed write, and the core names the same file in
// the same message. The failure shows at most one block later than in the
// stub, never for another file: a file that is created while the block
// serves another one writes straight through. The discard mode's sink
// (files.cpp) takes every write whole, without a block or a system call.
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"
#include "platform/posix/posix_state.h"

struct WriteBehind {
  FileHandle file;   // the created file gathering its writes here; 0 for none
  uint8_t* block;    // POSIX_WRITE_BEHIND_SIZE bytes, allocated at the first creation, kept to the end
  uint32_t held;     // bytes gathered and not yet handed to the system
  bool failed;       // a hand-over failed: the file takes no more bytes
};
static WriteBehind Pending;

void AttachWriteBehind(FileHandle file) {
  if (Pending.file != 0) return;
  if (Pending.block == nullptr) Pending.block = static_cast<uint8_t*>(malloc(POSIX_WRITE_BEHIND_SIZE));
  if (Pending.block == nullptr) return;
  Pending.file = file;
  Pending.held = 0;
  Pending.failed = false;
}

static bool HandOver() {
  bool failed = false;
  WriteToSystem(Pending.file, Pending.block, Pending.held, &failed);
  Pending.held = 0;
  Pending.failed = failed;
  return !failed;
}

void DetachWriteBehind(FileHandle file) {
  if (file == 0 || file != Pending.file) return;
  PlatformFlushFile(file);
  Pending.file = 0;
  Pending.held = 0;
  Pending.failed = false;
}

int PlatformFlushFile(FileHandle file) {
  if (file == 0 || file != Pending.file) return 1;
  if (Pending.held > 0 && !Pending.failed) HandOver();
  return Pending.failed ? 0 : 1;
}

// As the Win32 call: the bytes written, fewer when the system stopped
// taking them, or -1 when it took none.
static int32_t WriteStraight(FileHandle file, const uint8_t* data, uint32_t count) {
  bool failed = false;
  uint32_t done = WriteToSystem(file, data, count, &failed);
  return failed && done == 0 ? FILE_ERROR : static_cast<int32_t>(done);
}

int32_t PlatformWrite(FileHandle file, const void* buffer, uint32_t count) {
  if (IsOutputSink(file)) return static_cast<int32_t>(count);
  const uint8_t* data = static_cast<const uint8_t*>(buffer);
  if (file == 0 || file != Pending.file) return WriteStraight(file, data, count);
  if (Pending.failed) return FILE_ERROR;
  uint32_t done = 0;
  while (done < count) {
    uint32_t take = POSIX_WRITE_BEHIND_SIZE - Pending.held;
    if (take > count - done) take = count - done;
    memcpy(Pending.block + Pending.held, data + done, take);
    Pending.held += take;
    done += take;
    if (Pending.held == POSIX_WRITE_BEHIND_SIZE && !HandOver()) return FILE_ERROR;
  }
  return static_cast<int32_t>(count);
}
