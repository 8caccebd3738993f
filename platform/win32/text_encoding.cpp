// Win32 code pages: member names stored in the OEM code page, and trailer
// texts stored in the ANSI code page, become the core's UTF-8 through the
// system's own converters; upper case as the file system compares names.
#include "platform/platform.h"
#include "platform/win32/wide_text.h"

// The ZIP format's own code page, which names without the UTF-8 flag are
// read in where the system's code page is UTF-8 and so has no OEM one.
constexpr UINT ZIP_DEFAULT_CODE_PAGE = 437;

static void CodePageToText(UINT codePage, const char* bytes, char* text, uint32_t capacity) {
  CodePageToWide(codePage, 0, bytes, WideFirst);
  FromWide(WideFirst, text, capacity);
}

// The name as the OEM code page reads it is kept when the ANSI code page
// holds every character of it exactly: WC_NO_BEST_FIT_CHARS reports a
// character that would only have a look-alike (a full-width "\" is never
// made a separator). Otherwise the ANSI calls would have taken the bytes
// as ANSI, and so the name is.
void PlatformOemNameToText(const char* name, char* text, uint32_t capacity) {
  bool utf8System = GetACP() == CP_UTF8;
  CodePageToText(utf8System ? ZIP_DEFAULT_CODE_PAGE : CP_OEMCP, name, text, capacity);
  if (utf8System) return;
  BOOL lacking = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, WideFirst, -1, reinterpret_cast<char*>(WideSecond),
                      sizeof(WideSecond), nullptr, &lacking);
  if (lacking) PlatformAnsiToText(name, text, capacity);
}

// The system's strict decoding (Vista on) refuses what RFC 3629 refuses.
int PlatformIsUtf8(const char* text) {
  return CodePageToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text, WideFirst) != 0;
}

void PlatformAnsiToText(const char* ansi, char* text, uint32_t capacity) { CodePageToText(CP_ACP, ansi, text, capacity); }

// LCMapString's default casing is the file system's; the invariant locale
// keeps the user's language out of it. The text is read whole into
// WideFirst before upper is written.
void PlatformUpperCase(const char* text, char* upper, uint32_t capacity) {
  ToWideFirst(text);
  int units = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, WideFirst, -1, WideSecond, WIDE_TEXT_CAPACITY);
  if (units == 0) WideSecond[0] = 0;
  FromWideSecond(upper, capacity);
}
