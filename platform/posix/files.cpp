// Host files: POSIX descriptors stand for the Win32 integer handles. The
// core treats handle 0 as "closed", so descriptors are kept above the
// standard streams. In discard mode (the tool's test mode) every file the
// core creates is one sink, a descriptor of /dev/null opened at the first
// creation and kept while the mode lasts: writes to it succeed without a
// system call, closing it leaves it open for the next member, and nothing
// reaches the disk.
//
// Reads go through a read-ahead block per open read file (read_ahead.cpp)
// and writes through the write-behind block of the created file
// (write_behind.cpp); this file opens and closes, sets times, and makes
// the file layer's system calls, counted for the tests (the folder
// layer's stat and mkdir calls among them). A file created below a
// confined target folder is created through its walk (confined_output.cpp).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_state.h"

bool DiscardOutput = false;

constexpr int FIRST_PRIVATE_DESCRIPTOR = 3;
constexpr mode_t CREATED_FILE_MODE = 0666;   // narrowed by the umask

static PosixFileCallCounts SystemCalls;

PosixFileCallCounts PosixFileSystemCalls() { return SystemCalls; }

static FileHandle Sink = 0;   // the discard mode's one output; 0 until the first creation

void PosixSetDiscardOutput(bool discard) {
  if (!discard && Sink != 0) {
    close(Sink);
    Sink = 0;
  }
  DiscardOutput = discard;
}

bool PlatformDiscardsOutput() { return DiscardOutput; }

bool IsOutputSink(FileHandle file) { return file != 0 && file == Sink; }

static FileHandle KeepAboveStandardStreams(int descriptor) {
  if (descriptor < 0) return FILE_ERROR;
  if (descriptor >= FIRST_PRIVATE_DESCRIPTOR) return descriptor;
  int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, FIRST_PRIVATE_DESCRIPTOR);
  close(descriptor);
  return moved < 0 ? FILE_ERROR : moved;
}

static int OpenMapped(const char* path, int flags) {
  char hostPath[HOST_PATH_SIZE];
  if (!PosixHostPath(path, hostPath, sizeof(hostPath))) return -1;
  return open(hostPath, flags | O_CLOEXEC, CREATED_FILE_MODE);
}

FileHandle PlatformOpenRead(const char* path) {
  FileHandle file = KeepAboveStandardStreams(OpenMapped(path, O_RDONLY));
  if (file != FILE_ERROR) AttachReadAhead(file);
  return file;
}

static int CreateMapped(const char* path) {
  char hostPath[HOST_PATH_SIZE];
  if (!PosixHostPath(path, hostPath, sizeof(hostPath))) return -1;
  switch (PlaceOfOutput(hostPath)) {
    case ConfinedPlace::Below: return CreateFileBelowTarget(hostPath);
    case ConfinedPlace::Outside: RefuseOutsideTarget(hostPath); return -1;
    case ConfinedPlace::Free: break;
  }
  return CreateFileInSystem(AT_FDCWD, hostPath, true);
}

static FileHandle OpenSink() {
  if (Sink == 0) {
    FileHandle sink = KeepAboveStandardStreams(open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (sink != FILE_ERROR) Sink = sink;
  }
  return Sink != 0 ? Sink : FILE_ERROR;
}

FileHandle PlatformCreate(const char* path) {
  if (DiscardOutput) return OpenSink();
  FileHandle file = KeepAboveStandardStreams(CreateMapped(path));
  if (file != FILE_ERROR) AttachWriteBehind(file);
  return file;
}

uint32_t ReadOnceFromSystem(FileHandle file, uint8_t* buffer, uint32_t count, bool* failed) {
  ++SystemCalls.reads;
  ssize_t got = read(file, buffer, count);
  if (got >= 0) return static_cast<uint32_t>(got);
  *failed = true;
  return 0;
}

uint32_t ReadFromSystem(FileHandle file, uint8_t* buffer, uint32_t count, bool* failed) {
  uint32_t done = 0;
  while (done < count) {
    uint32_t got = ReadOnceFromSystem(file, buffer + done, count - done, failed);
    if (got == 0) break;
    done += got;
  }
  return done;
}

uint32_t WriteToSystem(FileHandle file, const uint8_t* data, uint32_t count, bool* failed) {
  uint32_t done = 0;
  while (done < count) {
    ++SystemCalls.writes;
    ssize_t put = write(file, data + done, count - done);
    if (put < 0) {
      *failed = true;
      break;
    }
    done += static_cast<uint32_t>(put);
  }
  return done;
}

int64_t SeekInSystem(FileHandle file, int64_t offset, int whence) {
  ++SystemCalls.seeks;
  return lseek(file, static_cast<off_t>(offset), whence);
}

bool StatInSystem(const char* hostPath, struct stat* status) {
  ++SystemCalls.probes;
  return stat(hostPath, status) == 0;
}

bool MakeFolderInSystem(const char* hostPath, mode_t mode) {
  ++SystemCalls.folderCreations;
  return mkdir(hostPath, mode) == 0;
}

// A file made anew at name, the way other unpackers replace a file: a new
// file where there was none; where a regular file is that this process
// may write, that file removed and a new one made with its permission
// bits. Emptying the old file in place instead makes some file systems
// (ext4) hand the new contents to the disk when the file is closed, which
// made a re-extraction take about three times as long as a fresh one. A file the
// process may not write stays there and the emptying open refuses it, as
// before; so it does a link at name unless follow lets it lead on, and
// anything else that is no regular file. Where the folder does not let the
// file go, it is emptied in place, as before. The set-user and set-group
// bits are not kept: a write to the old file would have cleared them.
// seen, when not null, is what a probe found at name just before: a
// regular file there is then removed without looking again. Whatever
// stands there by then, each way ends in an open that creates only a new
// file, or empties what it opens, following no link unless follow lets it.
int CreateFileInSystem(int folder, const char* name, bool follow, const struct stat* seen) {
  constexpr int CREATE = O_WRONLY | O_CREAT | O_CLOEXEC;
  constexpr mode_t KEPT_MODE = 0777;
  int nofollow = follow ? 0 : O_NOFOLLOW;
  struct stat status;
  if (seen != nullptr && S_ISREG(seen->st_mode)) {
    status = *seen;
  } else {
    int file = openat(folder, name, CREATE | O_EXCL | nofollow, CREATED_FILE_MODE);
    if (file >= 0 || errno != EEXIST) return file;
    if (!StatEntryInSystem(folder, name, &status)) status.st_mode = 0;
  }
  if (S_ISREG(status.st_mode) && WritableInSystem(folder, name) && RemoveEntryInSystem(folder, name)) {
    mode_t mode = status.st_mode & KEPT_MODE;
    int file = openat(folder, name, CREATE | O_EXCL | nofollow, mode);
    if (file >= 0) {
      fchmod(file, mode);   // whole, whatever the umask
      return file;
    }
  }
  return openat(folder, name, CREATE | O_TRUNC | nofollow, CREATED_FILE_MODE);
}

bool WritableInSystem(int folder, const char* name) {
  ++SystemCalls.probes;
  return faccessat(folder, name, W_OK, AT_EACCESS) == 0;
}

bool RemoveEntryInSystem(int folder, const char* name) {
  ++SystemCalls.removals;
  return unlinkat(folder, name, 0) == 0;
}

bool StatEntryInSystem(int folder, const char* name, struct stat* status) {
  ++SystemCalls.probes;
  return fstatat(folder, name, status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool MakeFolderAtInSystem(int folder, const char* name, mode_t mode) {
  ++SystemCalls.folderCreations;
  return mkdirat(folder, name, mode) == 0;
}

int OpenFolderInSystem(int folder, const char* name, bool follow) {
  ++SystemCalls.probes;
  return openat(folder, name, O_PATH | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
}

void PlatformClose(FileHandle file) {
  if (IsOutputSink(file)) return;
  DetachWriteBehind(file);
  DetachReadAhead(file);
  close(file);
}

// A DOS date and time taken as local time. Each conversion makes the C
// library look at the system's time-zone file again, and the members of
// an archive mostly share a few times, so the last conversion is kept.
static time_t FromLocalDosTime(uint16_t dosDate, uint16_t dosTime) {
  static uint32_t convertedStamp;
  static time_t converted = -1;
  uint32_t stamp = (static_cast<uint32_t>(dosDate) << 16) | dosTime;
  if (converted != -1 && stamp == convertedStamp) return converted;
  struct tm local = {};
  local.tm_year = ((dosDate >> 9) & 0x7F) + 80;
  local.tm_mon = ((dosDate >> 5) & 0x0F) - 1;
  local.tm_mday = dosDate & 0x1F;
  local.tm_hour = (dosTime >> 11) & 0x1F;
  local.tm_min = (dosTime >> 5) & 0x3F;
  local.tm_sec = (dosTime & 0x1F) * 2;
  local.tm_isdst = -1;
  convertedStamp = stamp;
  converted = mktime(&local);
  return converted;
}

// The member's time to the file's access and modification times (Linux
// files have no settable creation time). What the file still holds back is
// written first, or a later write would move the time.
void PlatformSetFileTime(FileHandle file, uint16_t dosDate, uint16_t dosTime) {
  PlatformFlushFile(file);
  if (DiscardOutput) return;
  struct timespec times[2];
  times[0].tv_sec = FromLocalDosTime(dosDate, dosTime);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  futimens(file, times);
}
