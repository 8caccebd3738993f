// Counts with their nouns (see counted_text.h).
#include "tools/fardel-sfx/shared/counted_text.h"

std::string CountedText(uint64_t count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}
