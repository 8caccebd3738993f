// Wording shared by the info command's text and JSON forms (see
// info_report.h).
#include "tools/fardel-sfx/info/info_report.h"

#include <cstdio>

#include "common/sfx_header.h"
#include "common/zip_format.h"
#include "platform/platform.h"
#include "platform/posix/posix_hooks.h"

namespace {

struct FlagName {
  uint32_t flag;
  const char* name;
};

// FlagNames compares each row with one bit at a time, so a row has to hold a single-bit flag to be
// matched.
const FlagName FlagNamesTable[] = {
    {SFX_FLAG_OVERWRITE, "SFX_FLAG_OVERWRITE"},
    {SFX_FLAG_CUSTOM_TITLE, "SFX_FLAG_CUSTOM_TITLE"},
    {SFX_FLAG_PASSWORD, "SFX_FLAG_PASSWORD"},
    {SFX_FLAG_AUTO, "SFX_FLAG_AUTO"},
    {SFX_FLAG_CRC_FROM_SECTIONS, "SFX_FLAG_CRC_FROM_SECTIONS"},
    {SFX_FLAG_SPANNED, "SFX_FLAG_SPANNED"},
    {SFX_FLAG_EXE_VOLUMES, "SFX_FLAG_EXE_VOLUMES"},
    {SFX_FLAG_SETUP_TITLE, "SFX_FLAG_SETUP_TITLE"},
    {SFX_FLAG_STARTUP_QUESTION, "SFX_FLAG_STARTUP_QUESTION"},
    {SFX_FLAG_STARTUP_OKCANCEL, "SFX_FLAG_STARTUP_OKCANCEL"},
    {SFX_FLAG_UTF8_TEXTS, "SFX_FLAG_UTF8_TEXTS"},
};

constexpr int FLAG_BITS = 32;

}  // namespace

// Names come out lowest bit first, whatever the order of the table; zero flags give an empty list.
std::vector<std::string> FlagNames(uint32_t flags) {
  std::vector<std::string> names;
  for (int bit = 0; bit < FLAG_BITS; ++bit) {
    uint32_t flag = uint32_t(1) << bit;
    if (!(flags & flag)) continue;
    std::string name;
    for (const FlagName& known : FlagNamesTable) {
      if (known.flag == flag) name = known.name;
    }
    // A set bit without a table row is still reported, by its value: an unnamed bit 31 gives
    // "0x80000000", ten characters plus the terminator.
    if (name.empty()) {
      char text[16];
      std::snprintf(text, sizeof(text), "0x%08x", flag);
      name = text;
    }
    names.push_back(name);
  }
  return names;
}

std::string MethodName(uint16_t method) {
  if (method == ZIP_METHOD_STORED) return "stored";
  if (method == ZIP_METHOD_DEFLATED) return "deflated";
  return "method " + std::to_string(method);
}

std::string WalkEndText(const MemberWalk& walk) {
  std::string at = " at offset " + std::to_string(walk.endOffset);
  switch (walk.end) {
    case WalkEnd::EndRecord:
      return "ends at the end record" + at;
    case WalkEnd::CentralDirectory:
      return "ends at the central directory" + at;
    case WalkEnd::NextDisk:
      return "continues on the next disk";
    case WalkEnd::Stopped:
      // Leaves the switch for the wording below it, the one that uses walk.problem instead of the
      // offset.
      break;
  }
  return "the run would stop: " + walk.problem;
}

std::string DirectoryText(const InfoReport& report) {
  // This test has to come first: an empty directoryMismatch also occurs when nothing was compared,
  // and would otherwise read as agreement.
  if (report.walk.end != WalkEnd::EndRecord) return "";
  if (report.directoryMismatch.empty()) return "lists the members the walk found";
  return "differs from the walk: " + report.directoryMismatch;
}

std::string TrailerTextShown(const InfoReport& report, size_t index) {
  const std::string& stored = report.envelope.texts[index];
  if (report.header.record.Flags & SFX_FLAG_UTF8_TEXTS) return stored;
  // Leaves room for every stored byte to grow to UTF8_PER_UNIT bytes, plus a terminator. The
  // buffer starts zeroed, so an empty text still gives a valid empty string.
  std::vector<char> text(stored.size() * UTF8_PER_UNIT + 1);
  PlatformAnsiToText(stored.c_str(), text.data(), uint32_t(text.size()));
  return text.data();
}

// Tests the same flag as TrailerTextShown; the two must stay in step, or the form named here would
// not be the one used.
std::string TextFormText(const InfoReport& report) {
  if (report.header.record.Flags & SFX_FLAG_UTF8_TEXTS) return "UTF-8 (SFX_FLAG_UTF8_TEXTS)";
  return "unmarked, read in code page " + std::to_string(PosixAnsiCodePage());
}
