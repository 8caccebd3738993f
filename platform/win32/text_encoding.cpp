// Win32 code pages: the OEM code page of ZIP member names and the ANSI code
// page of the system keep a text's length, so the capacities are not needed.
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
