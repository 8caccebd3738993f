// The rules a stored member name must meet for Windows to write it where
// its path says, below the target folder (see name_rules.h).
//
// Windows drops trailing dots and blanks from a name, so "..." and ".. "
// climb up like ".." does. A device name is recognised up to the first
// dot, blanks before it ignored, whatever follows ("Aux.", "nul .txt",
// "lpt1.log"): the data of "nul.txt" or "sub/COM1" would go to the device,
// not to a file.
// Names are UTF-8 here (the walker converts them first), so every byte
// below 0x80 is the character it is and none is part of another
// character: components are split, and reserved characters found, byte by
// byte. Letters are compared without regard to case in ASCII only, never
// through a locale; no other character is mapped to one of these (a
// full-width colon is a colon to nobody).
#include "archive/name_rules.h"

#include <stdint.h>

#include "common/text.h"

constexpr uint8_t FIRST_NAME_BYTE = 0x20;        // bytes below are control codes
static constexpr char RESERVED_CHARACTERS[] = ":<>\"|?*";   // besides the separators
// Devices without a number, in lower case, one after the other, each with
// its zero; an empty name ends the list.
static const char PLAIN_DEVICES[] = "con\0prn\0aux\0nul\0conin$\0conout$\0";
// Devices with a digit after them: 0 to 9, or the superscript one, two
// or three (U+00B9, U+00B2, U+00B3), which Windows takes as digits there.
static const char NUMBERED_DEVICES[] = "com\0lpt\0";
constexpr uint32_t NUMBERED_DEVICE_STEM = 3;                  // "com", "lpt"
constexpr char UTF8_LATIN1_LEAD = static_cast<char>(0xC2);    // U+0080..U+00BF take C2 and one byte
static const char SUPERSCRIPT_DIGITS[] = "\xB9\xB2\xB3";      // their second bytes

// ".." alone or followed by dots and blanks only.
static bool IsParentComponent(const char* start, const char* end) {
  if (end - start < 2 || start[0] != '.' || start[1] != '.') return false;
  for (const char* p = start + 2; p < end; ++p) {
    if (*p != '.' && *p != ' ') return false;
  }
  return true;
}

// The control codes and RESERVED_CHARACTERS as a set of ASCII bytes, one
// bit each, made when compiling: every byte of every name is looked up.
constexpr uint32_t ASCII_LIMIT = 0x80;
constexpr uint32_t SET_WORD_BITS = 32;
struct AsciiSet {
  uint32_t words[ASCII_LIMIT / SET_WORD_BITS];
};

static constexpr AsciiSet ReservedSet() {
  AsciiSet set{};
  for (uint32_t c = 0; c < FIRST_NAME_BYTE; ++c) set.words[c / SET_WORD_BITS] |= 1u << (c % SET_WORD_BITS);
  for (const char* r = RESERVED_CHARACTERS; *r != 0; ++r) {
    uint8_t c = static_cast<uint8_t>(*r);
    set.words[c / SET_WORD_BITS] |= 1u << (c % SET_WORD_BITS);
  }
  return set;
}
static constexpr AsciiSet RESERVED = ReservedSet();

static bool IsReservedCharacter(char c) {
  uint8_t byte = static_cast<uint8_t>(c);
  return byte < ASCII_LIMIT && (RESERVED.words[byte / SET_WORD_BITS] >> (byte % SET_WORD_BITS) & 1) != 0;
}

static bool HasReservedCharacter(const char* start, const char* end) {
  for (const char* p = start; p < end; ++p) {
    if (IsReservedCharacter(*p)) return true;
  }
  return false;
}

// The part Windows compares with the device names: up to the first dot,
// without the blanks before it.
static const char* DeviceStemEnd(const char* start, const char* end) {
  const char* p = start;
  while (p < end && *p != '.') ++p;
  while (p > start && p[-1] == ' ') --p;
  return p;
}

// The component [start, end) is one of the lower-case words of list,
// letters in any case. A word is compared up to its zero (no byte of a
// component lowers to 0), and what is left of it is passed over.
static bool IsListedWord(const char* start, const char* end, const char* list) {
  for (const char* word = list; *word != 0; ++word) {
    const char* p = start;
    for (; p < end && LowerAscii(*p) == *word; ++p) ++word;
    if (p == end && *word == 0) return true;
    while (*word != 0) ++word;
  }
  return false;
}

// The digit of a numbered device at [p, end): its length in bytes, or 0.
static uint32_t DeviceDigitLength(const char* p, const char* end) {
  if (end - p == 1 && *p >= '0' && *p <= '9') return 1;
  if (end - p != 2 || p[0] != UTF8_LATIN1_LEAD) return 0;
  for (const char* d = SUPERSCRIPT_DIGITS; *d != 0; ++d) {
    if (p[1] == *d) return 2;
  }
  return 0;
}

// The shortest and longest stems of a device ("con", "conout$"); most
// components are of neither length, and are no device. The host, whose
// test of tens of thousands of members does little else per name, rules
// those out by their length first; the stub, whose every byte counts and
// whose names each cost far more in file calls, goes to the lists at once.
// Either way the answer is the same.
constexpr int DEVICE_STEM_MIN = 3;
constexpr int DEVICE_STEM_MAX = 7;
#if defined(_WIN32)
constexpr bool STEM_LENGTH_FIRST = false;
#else
constexpr bool STEM_LENGTH_FIRST = true;
#endif

static bool IsDeviceComponent(const char* start, const char* end) {
  const char* stemEnd = DeviceStemEnd(start, end);
  // One unsigned comparison: a stem shorter than the shortest wraps round.
  if (STEM_LENGTH_FIRST &&
      static_cast<uint32_t>(stemEnd - start - DEVICE_STEM_MIN) > DEVICE_STEM_MAX - DEVICE_STEM_MIN) {
    return false;
  }
  if (IsListedWord(start, stemEnd, PLAIN_DEVICES)) return true;
  if (stemEnd - start <= static_cast<int>(NUMBERED_DEVICE_STEM)) return false;
  const char* digit = start + NUMBERED_DEVICE_STEM;
  return DeviceDigitLength(digit, stemEnd) != 0 && IsListedWord(start, digit, NUMBERED_DEVICES);
}

static bool HasDrive(const char* name) {
  name = SkipSeparators(name);
  return name[0] != 0 && name[1] == ':';
}

static MemberNameVerdict ClassifyComponent(const char* start, const char* end) {
  if (HasReservedCharacter(start, end)) return NAME_RESERVED_CHARACTER;
  if (IsDeviceComponent(start, end)) return NAME_DEVICE;
  return NAME_ACCEPTABLE;
}

static MemberNameVerdict ClimbsUp(const char* start, const char* end) {
  return IsParentComponent(start, end) ? NAME_PARENT_COMPONENT : NAME_ACCEPTABLE;
}

// The rules are applied in two passes over the components of name (the
// text between separators, before the first and after the last): first
// whether one climbs up, then what Windows refuses in one. A pass stops at
// the first component with a verdict.
enum ComponentPass { PASS_CLIMBING, PASS_WINDOWS_RULES };

static MemberNameVerdict FirstComponentVerdict(const char* name, ComponentPass pass) {
  for (const char* start = name;;) {
    const char* end = NextSeparator(start);
    MemberNameVerdict verdict = pass == PASS_CLIMBING ? ClimbsUp(start, end) : ClassifyComponent(start, end);
    if (verdict != NAME_ACCEPTABLE || *end == 0) return verdict;
    start = end + 1;
  }
}

MemberNameVerdict ClassifyMemberName(const char* name) {
  MemberNameVerdict verdict = FirstComponentVerdict(name, PASS_CLIMBING);
  if (verdict != NAME_ACCEPTABLE) return verdict;
  if (HasDrive(name)) return NAME_DRIVE;
  return FirstComponentVerdict(name, PASS_WINDOWS_RULES);
}
