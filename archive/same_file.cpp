// The key under which Windows finds a file (see same_file.h): one pass
// over the components, each cut before its trailing dots and blanks, then
// the system's upper case of the whole text.
#include "archive/same_file.h"

#include "archive/archive_state.h"
#include "common/text.h"

static bool DroppedAtEnd(char c) { return c == '.' || c == ' '; }

void SameFileKey(const char* path, char* key, uint32_t capacity) {
  char plain[SameFileKeyCapacity(OUTPUT_PATH_SIZE)];
  uint32_t length = 0;
  for (const char* start = SkipSeparators(path); *start != 0; start = SkipSeparators(start)) {
    const char* end = NextSeparator(start);
    const char* kept = end;
    while (kept > start && DroppedAtEnd(kept[-1])) --kept;
    if (kept != start) {
      if (length != 0 && length + 1 < sizeof(plain)) plain[length++] = '\\';
      for (const char* p = start; p < kept && length + 1 < sizeof(plain); ++p) plain[length++] = *p;
    }
    start = end;
  }
  plain[length] = 0;
  PlatformUpperCase(plain, key, capacity);
}
