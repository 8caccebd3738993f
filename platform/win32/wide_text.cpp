// UTF-8 to UTF-16 and back for the Win32 layer (see wide_text.h). The
// system's converter replaces a malformed sequence with U+FFFD rather than
// failing: names reach here only once the core has judged them.
#include "platform/win32/wide_text.h"

#include "platform/platform.h"
#include "platform/win32/out_of_line.h"

WCHAR WideFirst[WIDE_TEXT_CAPACITY];
WCHAR WideSecond[WIDE_TEXT_CAPACITY];

PLATFORM_OUT_OF_LINE int CodePageToWide(UINT codePage, DWORD flags, const char* bytes, WCHAR* wide) {
  int units = MultiByteToWideChar(codePage, flags, bytes, -1, wide, WIDE_TEXT_CAPACITY);
  if (units == 0) wide[0] = 0;
  return units;
}

PLATFORM_OUT_OF_LINE WCHAR* ToWide(const char* text, WCHAR* wide) {
  CodePageToWide(CP_UTF8, 0, text, wide);
  return wide;
}

// The count includes the zero.
PLATFORM_OUT_OF_LINE uint32_t FromWide(const WCHAR* wide, char* text, uint32_t capacity) {
  int written = WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, static_cast<int>(capacity), nullptr, nullptr);
  if (written != 0) return static_cast<uint32_t>(written - 1);
  text[0] = 0;
  return capacity;
}

PLATFORM_OUT_OF_LINE WCHAR* ToWideFirst(const char* text) { return ToWide(text, WideFirst); }

PLATFORM_OUT_OF_LINE uint32_t FromWideSecond(char* text, uint32_t capacity) {
  return FromWide(WideSecond, text, capacity);
}
