// Checks on member names, shared by archives built from files, archives
// copied from a ZIP file and the info command's walk. The verdict on a
// name is the stub's own (archive/name_rules.h): the stub stops the run at
// a component that climbs up, a drive in front, a device name or a
// character Windows does not allow, and at a name longer than it holds;
// a name flagged as UTF-8 that is not stops it too.
#include "tools/fardel-sfx/shared/member_names.h"

#include "platform/utf8.h"
#include "archive/archive_state.h"
#include "archive/name_rules.h"
#include "archive/record_rules.h"
#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/shared/refuse.h"

constexpr unsigned char FIRST_NON_ASCII = 0x80;

std::string MemberNameProblem(const std::string& name) {
  switch (ClassifyMemberName(name.c_str())) {
    case NAME_ACCEPTABLE: break;
    case NAME_PARENT_COMPONENT: return "member name has a \"..\" component: " + name;
    case NAME_DRIVE: return "member name starts with a drive: " + name;
    case NAME_RESERVED_CHARACTER: return "member name holds a character that Windows does not allow: " + name;
    case NAME_DEVICE: return "member name names a device on Windows: " + name;
  }
  return "";
}

void CheckMemberName(const std::string& name) {
  if (CheckNameLength(uint32_t(name.size())) != RECORD_SOUND) {
    Refuse(EXIT_UNSUPPORTED, "member name is " + std::to_string(name.size()) + " bytes, at most " +
                                 std::to_string(MEMBER_NAME_MAX) + " fit: " + name);
  }
  MemberNameVerdict verdict = ClassifyMemberName(name.c_str());
  if (verdict == NAME_PARENT_COMPONENT || verdict == NAME_DRIVE) Refuse(EXIT_UNSUPPORTED, MemberNameProblem(name));
}

void CheckUniqueName(const std::string& name, std::set<std::string>& seen) {
  if (!seen.insert(name).second) Refuse(EXIT_UNSUPPORTED, "duplicate member name: " + name);
}

bool IsAsciiName(const std::string& name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= FIRST_NON_ASCII) return false;
  }
  return true;
}

bool IsUtf8Name(const std::string& name) {
  for (size_t at = 0; at < name.size();) {
    uint32_t codePoint;
    uint32_t length = Utf8Character(name.c_str() + at, &codePoint);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string NameEncodingProblem(const std::string& name, uint16_t flags) {
  if ((flags & ZIP_FLAG_UTF8_NAME) && !IsUtf8Name(name)) return "member name is flagged as UTF-8 but is not: " + name;
  return "";
}

void CheckInputNameEncoding(const std::string& name, const std::string& path) {
  if (!IsUtf8Name(name)) RefuseFile(EXIT_UNSUPPORTED, path, "name is not valid UTF-8");
}

// As the code page chosen for the host's judgement unpacks it (platform.h).
std::string UnpackedName(const std::string& name, uint16_t flags) {
  if (flags & ZIP_FLAG_UTF8_NAME) return name;
  char converted[MEMBER_NAME_MAX * UTF8_PER_UNIT + 1];
  PlatformOemNameToText(name.c_str(), converted, sizeof(converted));
  return converted;
}
