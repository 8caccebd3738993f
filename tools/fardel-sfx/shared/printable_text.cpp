// Escaping texts for the terminal (see printable_text.h).
#include "tools/fardel-sfx/shared/printable_text.h"

#include <stdint.h>

#include <cstdio>

#include "platform/utf8.h"

namespace {

constexpr uint32_t FIRST_PRINTABLE = 0x20;
constexpr uint32_t DELETE = 0x7F;
constexpr uint32_t LAST_C1_CONTROL = 0x9F;
constexpr uint32_t LINE_SEPARATOR = 0x2028;
constexpr uint32_t PARAGRAPH_SEPARATOR = 0x2029;
constexpr uint32_t FIRST_EMBEDDING = 0x202A;   // LRE, RLE, PDF, LRO, RLO
constexpr uint32_t LAST_EMBEDDING = 0x202E;
constexpr uint32_t FIRST_ISOLATE = 0x2066;     // LRI, RLI, FSI, PDI
constexpr uint32_t LAST_ISOLATE = 0x2069;

// The characters that change the order or the lines of what is shown.
bool ReordersText(uint32_t codePoint) {
  return codePoint == LINE_SEPARATOR || codePoint == PARAGRAPH_SEPARATOR ||
         (codePoint >= FIRST_EMBEDDING && codePoint <= LAST_EMBEDDING) ||
         (codePoint >= FIRST_ISOLATE && codePoint <= LAST_ISOLATE);
}

void AppendEscape(std::string* shown, const char* format, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof(escape), format, value);
  *shown += escape;
}

// The text with its controls and malformed bytes escaped, and its
// reordering characters too when asked to.
std::string Escaped(const std::string& text, bool reorderingEscaped) {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint = 0;
    uint32_t length = text[at] == 0 ? 0 : Utf8Character(text.c_str() + at, &codePoint);
    if (length == 0 || IsControlCharacter(codePoint)) {
      // A malformed byte alone, or each byte of a control character.
      size_t size = length == 0 ? 1 : length;
      for (size_t byte = at; byte < at + size; ++byte) AppendEscape(&shown, "\\x%02x", unsigned(uint8_t(text[byte])));
      at += size;
    } else if (reorderingEscaped && ReordersText(codePoint)) {
      AppendEscape(&shown, "\\u%04x", codePoint);
      at += length;
    } else {
      shown.append(text, at, length);
      at += length;
    }
  }
  return shown;
}

}  // namespace

bool IsControlCharacter(uint32_t codePoint) {
  return codePoint < FIRST_PRINTABLE || (codePoint >= DELETE && codePoint <= LAST_C1_CONTROL);
}

std::string PrintableText(const std::string& text) { return Escaped(text, true); }

std::string NameForScripts(const std::string& text) { return Escaped(text, false); }

std::string QuotedText(const std::string& text) { return "\"" + PrintableText(text) + "\""; }
