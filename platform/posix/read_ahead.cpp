// Read-ahead of the host's read files. The core reads member data in
// 2048-byte blocks and record headers a few bytes at a time, as the stub
// does through the Win32 handle calls; on the host each of those would be
// a system call. So a file opened for reading gets a block of
// POSIX_READ_AHEAD_SIZE bytes, filled by one system read and handed out
// from memory.
//
// What the core sees stays what the unbuffered calls give: the file's
// position is the block's place in the file plus what has been handed out;
// a seek that lands inside the block (forward or back) moves within it,
// any other drops the block and seeks the file; a read at the end gives
// what is left, then 0. Requests of a whole block or more go straight to
// the caller's buffer.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>   // SEEK_SET, SEEK_CUR

#include "platform/platform.h"
#include "platform/posix/posix_state.h"

struct ReadAhead {
  FileHandle file;    // the open read file this block serves; 0 for a free slot
  uint8_t* block;     // POSIX_READ_AHEAD_SIZE bytes, allocated at the open, released at the close
  int64_t start;      // offset of block[0] in the file; the system's position is start + filled
  uint32_t filled;    // bytes of the block read from the file
  uint32_t next;      // the first of them not yet handed out
};

// The program keeps one read file open (its own file, or one volume of a
// set); tests and front ends open a few more. A file opened while every
// slot is taken is read without read-ahead.
constexpr int READ_AHEAD_SLOTS = 4;
static ReadAhead ReadAheads[READ_AHEAD_SLOTS];

static ReadAhead* FindReadAhead(FileHandle file) {
  if (file == 0) return nullptr;
  for (ReadAhead& slot : ReadAheads) {
    if (slot.file == file) return &slot;
  }
  return nullptr;
}

// A file is positioned at its start when it is opened.
void AttachReadAhead(FileHandle file) {
  for (ReadAhead& slot : ReadAheads) {
    if (slot.file != 0) continue;
    slot.block = static_cast<uint8_t*>(malloc(POSIX_READ_AHEAD_SIZE));
    if (slot.block == nullptr) return;
    slot.file = file;
    slot.start = 0;
    slot.filled = 0;
    slot.next = 0;
    return;
  }
}

void DetachReadAhead(FileHandle file) {
  ReadAhead* slot = FindReadAhead(file);
  if (slot == nullptr) return;
  free(slot->block);
  *slot = ReadAhead{};
}

static void EmptyBlock(ReadAhead* slot) {
  slot->start += slot->filled;
  slot->filled = 0;
  slot->next = 0;
}

// One system read; a short one is the end of the file for now.
static void Refill(ReadAhead* slot, bool* failed) {
  EmptyBlock(slot);
  slot->filled = ReadOnceFromSystem(slot->file, slot->block, POSIX_READ_AHEAD_SIZE, failed);
}

static uint32_t ReadPastBlock(ReadAhead* slot, uint8_t* out, uint32_t count, bool* failed) {
  EmptyBlock(slot);
  uint32_t got = ReadFromSystem(slot->file, out, count, failed);
  slot->start += got;
  return got;
}

static int32_t ReadUnbuffered(FileHandle file, uint8_t* out, uint32_t count) {
  bool failed = false;
  uint32_t got = ReadFromSystem(file, out, count, &failed);
  return failed ? FILE_ERROR : static_cast<int32_t>(got);
}

int32_t PlatformRead(FileHandle file, void* buffer, uint32_t count) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  ReadAhead* slot = FindReadAhead(file);
  if (slot == nullptr) return ReadUnbuffered(file, out, count);
  uint32_t done = 0;
  bool failed = false;
  bool endReached = false;   // a short refill: the file ends with this block
  while (done < count && !failed) {
    uint32_t wanted = count - done;
    if (slot->next == slot->filled) {
      if (endReached) break;
      if (wanted >= POSIX_READ_AHEAD_SIZE) {
        done += ReadPastBlock(slot, out + done, wanted, &failed);
        break;
      }
      Refill(slot, &failed);
      if (slot->filled == 0) break;   // the end of the file
      endReached = slot->filled < POSIX_READ_AHEAD_SIZE;
    }
    uint32_t take = slot->filled - slot->next;
    if (take > wanted) take = wanted;
    memcpy(out + done, slot->block + slot->next, take);
    slot->next += take;
    done += take;
  }
  return failed ? FILE_ERROR : static_cast<int32_t>(done);
}

// Positions are given back as the Win32 call gives them, in 32 bits.
int32_t PlatformSeek(FileHandle file, int32_t offset, int origin) {
  PlatformFlushFile(file);   // a written file's held bytes belong before the seek
  ReadAhead* slot = FindReadAhead(file);
  if (slot == nullptr) {
    int64_t position = SeekInSystem(file, offset, origin == SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_SET);
    return position < 0 ? FILE_ERROR : static_cast<int32_t>(position);
  }
  int64_t target = offset + (origin == SEEK_FROM_CURRENT ? slot->start + slot->next : 0);
  if (target >= slot->start && target <= slot->start + slot->filled) {
    slot->next = static_cast<uint32_t>(target - slot->start);
    return static_cast<int32_t>(target);
  }
  int64_t position = SeekInSystem(file, target, SEEK_SET);
  if (position < 0) return FILE_ERROR;   // the file stays where it was
  slot->start = position;
  slot->filled = 0;
  slot->next = 0;
  return static_cast<int32_t>(position);
}
