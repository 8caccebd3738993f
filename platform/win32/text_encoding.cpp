// Win32 code pages: the OEM code page of ZIP member names and the ANSI code
// page of the system keep a text's length, so the capacities are not needed.
// Names flagged as UTF-8 go through UTF-16 to the ANSI code page.
#include <windows.h>

#include "platform/platform.h"

const char* PlatformCharNext(const char* text) { return CharNextA(text); }

void PlatformOemToAnsi(const char* source, char* destination, uint32_t) {
  OemToCharA(source, destination);
}

void PlatformAnsiToOem(const char* source, char* destination, uint32_t) {
  CharToOemA(source, destination);
}

void PlatformOemToAnsiInPlace(char* buffer, uint32_t length) { OemToCharBuffA(buffer, buffer, length); }

// MB_ERR_INVALID_CHARS fails the first step on any invalid sequence (XP and
// later alike); the second pass only makes the text to show. With
// WC_NO_BEST_FIT_CHARS a character the code page lacks becomes the default
// character and is reported, never a look-alike that could change the
// path. A system whose ANSI code page is UTF-8 takes neither the flag nor
// the report, and holds every character.
int PlatformUtf8ToAnsi(const char* source, char* destination, uint32_t capacity) {
  constexpr int WIDE_CAPACITY = UTF8_NAME_MAX + 1;   // UTF-16 needs no more units than UTF-8 bytes
  WCHAR wide[WIDE_CAPACITY];
  wide[0] = 0;
  // One call site for both passes: the flag is dropped for the second, and
  // still standing afterwards it tells that the first went through.
  DWORD strict = MB_ERR_INVALID_CHARS;
  while (MultiByteToWideChar(CP_UTF8, strict, source, -1, wide, WIDE_CAPACITY) == 0 && strict != 0) strict = 0;
  bool valid = strict != 0;
  bool utf8System = GetACP() == CP_UTF8;
  BOOL usedDefault = FALSE;
  int written = WideCharToMultiByte(CP_ACP, utf8System ? 0 : WC_NO_BEST_FIT_CHARS, wide, -1, destination,
                                    static_cast<int>(capacity), nullptr, utf8System ? nullptr : &usedDefault);
  if (written == 0) destination[0] = 0;
  return valid && written != 0 && !usedDefault;
}
