// The key under which Windows finds a file (see same_file.h): one pass
// over the components into the key, each cut before its trailing dots and
// blanks, then the system's upper case of the whole key in place.
#include "archive/same_file.h"

#include "archive/archive_state.h"
#include "common/text.h"

static bool DroppedAtEnd(char c) { return c == '.' || c == ' '; }

void SameFileKey(const char* path, char* key, uint32_t capacity) {
  char* out = key;
  char* const last = key + capacity - 1;   // where the zero goes when the key is cut
  for (const char* start = SkipSeparators(path); *start != 0; start = SkipSeparators(start)) {
    const char* end = NextSeparator(start);
    const char* kept = end;
    while (kept > start && DroppedAtEnd(kept[-1])) --kept;
    if (kept != start && out != key && out < last) *out++ = '\\';
    while (start < kept && out < last) *out++ = *start++;
    start = end;
  }
  *out = 0;
  PlatformUpperCase(key, key, capacity);
}
