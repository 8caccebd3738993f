// Reading the version resource's options (see version_options.h).
#include "tools/fardel-sfx/build/version_options.h"

#include <cstdio>

#include "platform/utf8.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// Checks the values of the version resource's options and stores them in the caller's
// VersionFields. ApplyVersionOption picks the parser by the option's name: the version is split
// into numbers, and the texts are checked and then stored through a table of member pointers. A
// bad value ends in a refusal, while an unknown name only gives false, so that the caller can try
// it elsewhere.
constexpr uint32_t VERSION_PART_MAX = 65535;
// Limits the length before any arithmetic: five digits give at most 99999, which cannot overflow
// 32 bits. Leading zeros count too, so 00001 is taken and 000001 is not.
constexpr size_t VERSION_PART_DIGITS = 5;

struct TextOption {
  const char* name;
  std::string VersionFields::*text;
};
const TextOption TEXT_OPTIONS[] = {{"--product-name", &VersionFields::productName},
                                   {"--description", &VersionFields::description},
                                   {"--company", &VersionFields::company},
                                   {"--copyright", &VersionFields::copyright}};
const char VERSION_OPTION[] = "--product-version";

std::string CodePointName(uint32_t codePoint) {
  char name[16];
  std::snprintf(name, sizeof(name), "U+%04X", unsigned(codePoint));
  return name;
}

void CheckText(const std::string& name, const std::string& value) {
  if (value.empty()) Refuse(EXIT_USAGE, "option " + name + " needs TEXT, not an empty word");
  for (size_t at = 0; at < value.size();) {
    uint32_t codePoint = 0;
    uint32_t length = Utf8Character(value.c_str() + at, &codePoint);
    // A length of 0 marks malformed UTF-8; going on with it would also keep the loop at the same
    // byte for ever.
    if (length == 0) Refuse(EXIT_USAGE, "option " + name + " takes UTF-8 text, and " + value + " is not");
    if (IsControlCharacter(codePoint)) {
      Refuse(EXIT_USAGE, "option " + name + " takes no control character, and " + value + " holds " +
                             CodePointName(codePoint));
    }
    at += length;
  }
}

// One part of A.B.C.D: digits, at most VERSION_PART_MAX.
bool ParsePart(const std::string& part, uint16_t* number) {
  if (part.empty() || part.size() > VERSION_PART_DIGITS) return false;
  uint32_t value = 0;
  for (char digit : part) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + uint32_t(digit - '0');
  }
  *number = uint16_t(value);
  // Five digits can still be too many: 70000 gets this far and is refused here.
  return value <= VERSION_PART_MAX;
}

void ParseVersion(const std::string& value, VersionFields* fields) {
  size_t start = 0;
  for (size_t part = 0; part < VERSION_PARTS; ++part) {
    // The last part takes all that is left, so 1.2.3.4.5 fails on the dot in "4.5", and 1.2.3
    // fails because no dot follows the 3.
    size_t end = part + 1 < VERSION_PARTS ? value.find('.', start) : value.size();
    if (end == std::string::npos || !ParsePart(value.substr(start, end - start), &fields->version[part])) {
      Refuse(EXIT_USAGE, std::string("option ") + VERSION_OPTION +
                             " takes four numbers 0..65535 joined by dots (A.B.C.D), not " + value);
    }
    start = end + 1;
  }
  fields->versionStrings = true;
}

}  // namespace

bool ApplyVersionOption(const std::string& name, const std::string& value, VersionFields* fields) {
  if (name == VERSION_OPTION) {
    ParseVersion(value, fields);
    return true;
  }
  for (const TextOption& option : TEXT_OPTIONS) {
    if (name != option.name) continue;
    CheckText(name, value);
    fields->*option.text = value;
    return true;
  }
  return false;
}
