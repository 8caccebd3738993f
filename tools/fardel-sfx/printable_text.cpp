// Escaping texts for the terminal (see printable_text.h).
#include "tools/fardel-sfx/printable_text.h"

#include <stdint.h>

#include <cstdio>

#include "platform/utf8.h"

namespace {

constexpr char FIRST_PRINTABLE = ' ';
constexpr char LAST_PRINTABLE = '~';

// C0 controls, DEL and the C1 controls, which terminals act on.
bool IsControl(uint32_t codePoint) {
  constexpr uint32_t DELETE = 0x7F;
  constexpr uint32_t LAST_C1_CONTROL = 0x9F;
  return codePoint < uint32_t(FIRST_PRINTABLE) || (codePoint >= DELETE && codePoint <= LAST_C1_CONTROL);
}

}  // namespace

std::string PrintableBytes(const std::string& text) {
  std::string shown;
  for (char c : text) {
    // Bytes from 0x80 up fail this test whether char is signed (they are negative, so below the
    // blank) or unsigned (they are above the tilde).
    if (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE) {
      shown += c;
    } else {
      char escape[8];
      // Without the uint8_t cast a negative char would widen to eight hex digits; 0xE9 gives \xe9,
      // four characters and the terminator.
      std::snprintf(escape, sizeof(escape), "\\x%02x", unsigned(uint8_t(c)));
      shown += escape;
    }
  }
  return shown;
}

std::string PrintableText(const std::string& text) {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint;
    // A zero byte gets length 0 without being decoded; codePoint is used below only when length is
    // not 0.
    uint32_t length = text[at] == 0 ? 0 : Utf8Character(text.c_str() + at, &codePoint);
    size_t size = length == 0 ? 1 : length;   // a malformed byte alone
    bool plain = length != 0 && !IsControl(codePoint);
    // A control character can span bytes: U+0085, stored as C2 85, comes out as \xc2\x85.
    shown += plain ? text.substr(at, size) : PrintableBytes(text.substr(at, size));
    at += size;
  }
  return shown;
}

std::string QuotedText(const std::string& text) { return "\"" + PrintableText(text) + "\""; }
