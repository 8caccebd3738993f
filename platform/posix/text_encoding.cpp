// Host text encoding. Member names of ZIP files are in the OEM code page
// (437) unless flagged as UTF-8; on the host they become UTF-8 file names
// and messages. Every OEM byte has a UTF-8 form and back, so the name check
// of the walker (there and back unchanged) keeps the converted name; a
// UTF-8 name stays as it is once it is known to be well formed, as the
// host's text encoding holds every character.
#include "platform/posix/posix_hooks.h"

// Unicode code points of OEM bytes 0x80..0xFF.
static const uint16_t OEM_UPPER_HALF[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr uint8_t FIRST_NON_ASCII = 0x80;

static uint32_t PutUtf8(uint32_t codePoint, char* out, uint32_t room) {
  if (codePoint < 0x80) {
    if (room < 1) return 0;
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    if (room < 2) return 0;
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (room < 3) return 0;
  out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 3;
}

// The lead byte of each UTF-8 sequence length: its fixed bits, the mask
// that selects them, and the lowest code point the length may carry
// (anything lower is an overlong form).
struct Utf8Form {
  uint8_t mask;
  uint8_t lead;
  uint32_t lowest;
};
static const Utf8Form UTF8_FORMS[] = {{0xE0, 0xC0, 0x80}, {0xF0, 0xE0, 0x800}, {0xF8, 0xF0, 0x10000}};
constexpr uint8_t CONTINUATION_MASK = 0xC0;
constexpr uint8_t CONTINUATION_BITS = 0x80;
constexpr uint32_t CONTINUATION_SHIFT = 6;
constexpr uint32_t FIRST_SURROGATE = 0xD800;
constexpr uint32_t LAST_SURROGATE = 0xDFFF;
constexpr uint32_t LAST_CODE_POINT = 0x10FFFF;

uint32_t PosixUtf8Character(const char* text, uint32_t* codePoint) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  if (p[0] < FIRST_NON_ASCII) {
    *codePoint = p[0];
    return 1;
  }
  for (uint32_t form = 0; form < sizeof(UTF8_FORMS) / sizeof(UTF8_FORMS[0]); ++form) {
    if ((p[0] & UTF8_FORMS[form].mask) != UTF8_FORMS[form].lead) continue;
    uint32_t length = form + 2;
    uint32_t value = p[0] & static_cast<uint8_t>(~UTF8_FORMS[form].mask);
    for (uint32_t i = 1; i < length; ++i) {   // a terminator ends the sequence as no continuation
      if ((p[i] & CONTINUATION_MASK) != CONTINUATION_BITS) return 0;
      value = (value << CONTINUATION_SHIFT) | (p[i] & static_cast<uint8_t>(~CONTINUATION_MASK));
    }
    bool surrogate = value >= FIRST_SURROGATE && value <= LAST_SURROGATE;
    if (value < UTF8_FORMS[form].lowest || value > LAST_CODE_POINT || surrogate) return 0;
    *codePoint = value;
    return length;
  }
  return 0;
}

// One character of a text in the host's encoding; a malformed byte stands
// for itself.
static uint32_t TakeUtf8(const char* text, uint32_t* codePoint) {
  uint32_t length = PosixUtf8Character(text, codePoint);
  if (length != 0) return length;
  *codePoint = static_cast<uint8_t>(text[0]);
  return 1;
}

const char* PlatformCharNext(const char* text) {
  if (*text == 0) return text;
  uint32_t codePoint;
  return text + TakeUtf8(text, &codePoint);
}

void PlatformOemToAnsi(const char* source, char* destination, uint32_t capacity) {
  uint32_t length = 0;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(source); *p != 0; ++p) {
    uint32_t codePoint = *p < FIRST_NON_ASCII ? *p : OEM_UPPER_HALF[*p - FIRST_NON_ASCII];
    uint32_t put = PutUtf8(codePoint, destination + length, capacity - 1 - length);
    if (put == 0) break;
    length += put;
  }
  destination[length] = 0;
}

static uint8_t OemByteOf(uint32_t codePoint) {
  if (codePoint < FIRST_NON_ASCII) return static_cast<uint8_t>(codePoint);
  for (uint32_t i = 0; i < 128; ++i) {
    if (OEM_UPPER_HALF[i] == codePoint) return static_cast<uint8_t>(FIRST_NON_ASCII + i);
  }
  return '?';
}

void PlatformAnsiToOem(const char* source, char* destination, uint32_t capacity) {
  uint32_t length = 0;
  while (*source != 0 && length + 1 < capacity) {
    uint32_t codePoint;
    source += TakeUtf8(source, &codePoint);
    destination[length++] = static_cast<char>(OemByteOf(codePoint));
  }
  destination[length] = 0;
}

// The message table is plain ASCII, which both code pages share.
void PlatformOemToAnsiInPlace(char*, uint32_t) {}

// Well-formed characters are copied; each byte of a malformed sequence is
// shown as "?". A text that does not fit is cut and counts as failed.
int PlatformUtf8ToAnsi(const char* source, char* destination, uint32_t capacity) {
  int complete = 1;
  uint32_t length = 0;
  while (*source != 0) {
    uint32_t codePoint;
    uint32_t size = PosixUtf8Character(source, &codePoint);
    const char* shown = size != 0 ? source : "?";
    if (size == 0) {
      complete = 0;
      size = 1;
    }
    if (length + size >= capacity) {
      complete = 0;
      break;
    }
    for (uint32_t i = 0; i < size; ++i) destination[length++] = shown[i];
    source += size;
  }
  destination[length] = 0;
  return complete;
}
