// Win32 files, opened by their UTF-16 paths through CreateFileW, with the
// sharing and creation that _lopen and _lcreat give. The handle is kept as
// the plain integer the archive code holds, which the handle-based _l*
// calls take for reading, writing, seeking and closing; the file times.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/files_rules.h"
#include "platform/win32/wide_text.h"

// CreateFile refuses to replace a hidden or system file with a normal one
// (ERROR_ACCESS_DENIED; the documentation asks for the attributes the file
// has): a file in the way keeps its hidden and system attributes, so that
// a desktop.ini in Documents is replaced when the user agreed to it. A
// read-only file is not made writable: its creation still fails.
DWORD ReplacementAttributes(DWORD existing) {
  constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (existing == INVALID_FILE_ATTRIBUTES || (existing & KEPT_ATTRIBUTES) == 0) return FILE_ATTRIBUTE_NORMAL;
  return existing & KEPT_ATTRIBUTES;
}

static FileHandle OpenFile(const WCHAR* path, DWORD access, DWORD sharing, DWORD creation, DWORD attributes) {
  HANDLE file = CreateFileW(path, access, sharing, nullptr, creation, attributes, nullptr);
  return static_cast<FileHandle>(reinterpret_cast<INT_PTR>(file));
}

// INVALID_HANDLE_VALUE is FILE_ERROR as an integer.
FileHandle PlatformOpenRead(const char* path) {
  return OpenFile(ToWideFirst(path), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
}

FileHandle PlatformCreate(const char* path) {
  const WCHAR* wide = ToWideFirst(path);
  return OpenFile(wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS,
                  ReplacementAttributes(GetFileAttributesW(wide)));
}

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
