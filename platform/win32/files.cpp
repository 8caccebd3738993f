// Win32 files, opened by their UTF-16 paths through CreateFileW, with the
// sharing and creation that _lopen and _lcreat give. The handle is kept as
// the plain integer the archive code holds, which the handle-based _l*
// calls take for reading, writing, seeking and closing; the file times.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"

static FileHandle OpenFile(const char* path, DWORD access, DWORD sharing, DWORD creation) {
  HANDLE file = CreateFileW(ToWide(path, WideFirst), access, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  return static_cast<FileHandle>(reinterpret_cast<INT_PTR>(file));
}

// INVALID_HANDLE_VALUE is FILE_ERROR as an integer.
FileHandle PlatformOpenRead(const char* path) { return OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING); }

FileHandle PlatformCreate(const char* path) { return OpenFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS); }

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
