// Win32 files through the handle-based _l* calls, which take and give the
// plain integer handles the archive code keeps, and the file times.
#include <windows.h>

#include "platform/platform.h"

FileHandle PlatformOpenRead(const char* path) { return _lopen(path, OF_READ | OF_SHARE_DENY_WRITE); }

FileHandle PlatformCreate(const char* path) { return _lcreat(path, 0); }

int32_t PlatformRead(FileHandle file, void* buffer, uint32_t count) {
  return static_cast<int32_t>(_lread(file, buffer, count));
}

int32_t PlatformWrite(FileHandle file, const void* buffer, uint32_t count) {
  return static_cast<int32_t>(_lwrite(file, static_cast<LPCCH>(buffer), count));
}

int32_t PlatformSeek(FileHandle file, int32_t offset, int origin) {
  return _llseek(file, offset, origin);
}

void PlatformClose(FileHandle file) { _lclose(file); }

void PlatformSetFileTime(FileHandle file, uint16_t dosDate, uint16_t dosTime) {
  FILETIME local;
  FILETIME utc;
  DosDateTimeToFileTime(dosDate, dosTime, &local);
  LocalFileTimeToFileTime(&local, &utc);
  SetFileTime(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file)), &utc, &utc, &utc);
}
