// Host files: POSIX descriptors stand for the Win32 integer handles. The
// core treats handle 0 as "closed", so descriptors are kept above the
// standard streams. In discard mode (the tool's test mode) files are opened
// on /dev/null: every write succeeds and nothing reaches the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_state.h"

bool DiscardOutput = false;

constexpr int FIRST_PRIVATE_DESCRIPTOR = 3;
constexpr mode_t CREATED_FILE_MODE = 0666;   // narrowed by the umask

void PosixSetDiscardOutput(bool discard) { DiscardOutput = discard; }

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

FileHandle PlatformOpenRead(const char* path) { return KeepAboveStandardStreams(OpenMapped(path, O_RDONLY)); }

FileHandle PlatformCreate(const char* path) {
  if (DiscardOutput) return KeepAboveStandardStreams(open("/dev/null", O_WRONLY | O_CLOEXEC));
  return KeepAboveStandardStreams(OpenMapped(path, O_WRONLY | O_CREAT | O_TRUNC));
}

int32_t PlatformRead(FileHandle file, void* buffer, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    ssize_t got = read(file, static_cast<char*>(buffer) + done, count - done);
    if (got < 0) return FILE_ERROR;
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return static_cast<int32_t>(done);
}

int32_t PlatformWrite(FileHandle file, const void* buffer, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    ssize_t put = write(file, static_cast<const char*>(buffer) + done, count - done);
    if (put < 0) return done == 0 ? FILE_ERROR : static_cast<int32_t>(done);
    done += static_cast<uint32_t>(put);
  }
  return static_cast<int32_t>(done);
}

int32_t PlatformSeek(FileHandle file, int32_t offset, int origin) {
  off_t position = lseek(file, offset, origin == SEEK_FROM_CURRENT ? SEEK_CUR : SEEK_SET);
  return position < 0 ? FILE_ERROR : static_cast<int32_t>(position);
}

void PlatformClose(FileHandle file) { close(file); }

// A DOS date and time, local time, to the file's access and modification
// times (Linux files have no settable creation time).
void PlatformSetFileTime(FileHandle file, uint16_t dosDate, uint16_t dosTime) {
  if (DiscardOutput) return;
  struct tm local = {};
  local.tm_year = ((dosDate >> 9) & 0x7F) + 80;
  local.tm_mon = ((dosDate >> 5) & 0x0F) - 1;
  local.tm_mday = dosDate & 0x1F;
  local.tm_hour = (dosTime >> 11) & 0x1F;
  local.tm_min = (dosTime >> 5) & 0x3F;
  local.tm_sec = (dosTime & 0x1F) * 2;
  local.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = mktime(&local);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  futimens(file, times);
}
