// UTF-8, the encoding of every text inside the program and at its
// boundary with the system (platform.h): the decoding of one character by
// the forms of RFC 3629 (a lead byte that says how many continuation bytes
// follow, each carrying six bits, and no form longer than the code point
// needs), and the validity of a whole text. Written inline here, below
// every layer, so that the walker, the host's conversions and the tool
// share the one decoder.
#pragma once

#include <stdint.h>

namespace utf8_rules {

// The lead byte of each sequence length from two bytes on: its fixed bits,
// the mask that selects them, and the lowest code point the length may
// carry (anything lower is an overlong form).
struct Form {
  uint8_t mask;
  uint8_t lead;
  uint32_t lowest;
};
constexpr Form FORMS[] = {{0xE0, 0xC0, 0x80}, {0xF0, 0xE0, 0x800}, {0xF8, 0xF0, 0x10000}};
constexpr uint32_t FORM_COUNT = sizeof(FORMS) / sizeof(FORMS[0]);
constexpr uint8_t FIRST_NON_ASCII = 0x80;
constexpr uint8_t CONTINUATION_MASK = 0xC0;
constexpr uint8_t CONTINUATION_BITS = 0x80;
constexpr uint32_t CONTINUATION_SHIFT = 6;
constexpr uint32_t FIRST_SURROGATE = 0xD800;
constexpr uint32_t LAST_SURROGATE = 0xDFFF;
constexpr uint32_t LAST_CODE_POINT = 0x10FFFF;

}  // namespace utf8_rules

// The well-formed UTF-8 character at text: its length (1 to 4 bytes) with
// its code point, or 0 when the bytes there are none (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a code point
// past U+10FFFF). A terminator ends a sequence as a byte that is no
// continuation, so nothing past it is read.
inline uint32_t Utf8Character(const char* text, uint32_t* codePoint) {
  using namespace utf8_rules;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  if (p[0] < FIRST_NON_ASCII) {
    *codePoint = p[0];
    return 1;
  }
  for (uint32_t form = 0; form < FORM_COUNT; ++form) {
    if ((p[0] & FORMS[form].mask) != FORMS[form].lead) continue;
    uint32_t length = form + 2;
    uint32_t value = p[0] & static_cast<uint8_t>(~FORMS[form].mask);
    for (uint32_t i = 1; i < length; ++i) {
      if ((p[i] & CONTINUATION_MASK) != CONTINUATION_BITS) return 0;
      value = (value << CONTINUATION_SHIFT) | (p[i] & static_cast<uint8_t>(~CONTINUATION_MASK));
    }
    bool surrogate = value >= FIRST_SURROGATE && value <= LAST_SURROGATE;
    if (value < FORMS[form].lowest || value > LAST_CODE_POINT || surrogate) return 0;
    *codePoint = value;
    return length;
  }
  return 0;
}

// Every character of the zero-terminated text is well formed.
inline bool IsValidUtf8(const char* text) {
  uint32_t codePoint;
  while (*text != 0) {
    uint32_t length = Utf8Character(text, &codePoint);
    if (length == 0) return false;
    text += length;
  }
  return true;
}
