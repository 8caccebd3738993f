// Checks on member names, shared by archives built from files, archives
// copied from a ZIP file and the info command's walk. The stub splits
// names at "/" and "\" and stops the run at a component that climbs up,
// a drive in front, or a name longer than it can hold; a name flagged as
// UTF-8 that is not stops it too.
#include "tools/fardel-sfx/member_names.h"

#include "archive/archive_state.h"
#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/refuse.h"

namespace {

const char SEPARATORS[] = "/\\";
constexpr unsigned char FIRST_NON_ASCII = 0x80;

// "..", or ".." followed by dots and blanks only.
bool IsParentComponent(const std::string& component) {
  return component.rfind("..", 0) == 0 && component.find_first_not_of(". ") == std::string::npos;
}

bool HasParentComponent(const std::string& name) {
  size_t start = 0;
  for (;;) {
    size_t end = name.find_first_of(SEPARATORS, start);
    size_t length = (end == std::string::npos ? name.size() : end) - start;
    if (IsParentComponent(name.substr(start, length))) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

bool HasDrive(const std::string& name) {
  size_t start = name.find_first_not_of(SEPARATORS);
  return start != std::string::npos && start + 1 < name.size() && name[start + 1] == ':';
}

}  // namespace

void CheckMemberName(const std::string& name) {
  if (name.size() > MEMBER_NAME_MAX) {
    Refuse(EXIT_UNSUPPORTED, "member name is " + std::to_string(name.size()) + " bytes, at most " +
                                 std::to_string(MEMBER_NAME_MAX) + " fit: " + name);
  }
  std::string problem = NameEscapeProblem(name);
  if (!problem.empty()) Refuse(EXIT_UNSUPPORTED, problem);
}

std::string NameEscapeProblem(const std::string& name) {
  if (HasParentComponent(name)) return "member name has a \"..\" component: " + name;
  if (HasDrive(name)) return "member name starts with a drive: " + name;
  return "";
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
    uint32_t length = PosixUtf8Character(name.c_str() + at, &codePoint);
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
  if (!IsUtf8Name(name)) Refuse(EXIT_UNSUPPORTED, "name is not valid UTF-8: " + path);
}

// Byte by byte, so that a zero inside the name stays as it is.
std::string UnpackedName(const std::string& name, uint16_t flags) {
  if (flags & ZIP_FLAG_UTF8_NAME) return name;
  std::string unpacked;
  for (char c : name) {
    char oem[2] = {c, 0};
    char converted[PLATFORM_NAME_EXPANSION + 1];
    PlatformOemToAnsi(oem, converted, sizeof(converted));
    unpacked += c == 0 ? std::string(1, '\0') : std::string(converted);
  }
  return unpacked;
}
