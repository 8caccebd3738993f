// Windows name rules on the inputs of a build (see windows_names.h). A
// member's own name is judged by the stub's rules (archive/name_rules.h)
// as a component below a folder; the builder adds what only matters for
// names taken from a file system that allows more: the backslash, which
// the stub reads as a separator, the trailing dot or blank, which Windows
// drops, and names that differ only in what Windows ignores.
#include "tools/fardel-sfx/windows_names.h"

#include <stdio.h>

#include <map>
#include <string>

#include "archive/name_rules.h"
#include "common/text.h"
#include "tools/fardel-sfx/refuse.h"

namespace {

// A member's folder (its parent's member name, without the final "/") and
// its own name.
struct NameParts {
  std::string folder;
  std::string own;
};

NameParts SplitName(const std::string& name) {
  std::string path = name;
  if (!path.empty() && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Control bytes are shown as \xNN; the quotes show blanks at the end.
std::string Shown(const std::string& path) {
  constexpr unsigned char FIRST_PRINTABLE = 0x20, DELETE = 0x7F;
  std::string shown = "\"";
  for (unsigned char c : path) {
    if (c >= FIRST_PRINTABLE && c != DELETE) {
      shown += char(c);
    } else {
      char escape[5];
      snprintf(escape, sizeof(escape), "\\x%02x", c);
      shown += escape;
    }
  }
  return shown + "\"";
}

// A component below a folder: "./" in front, so that a colon second is a
// reserved character there, not a drive. Names that climb up never come
// here: they are refused with every member name before.
std::string OwnNameProblem(const std::string& own) {
  if (own.find('\\') != std::string::npos) return "holds \\, which the program reads as a folder separator";
  switch (ClassifyMemberName(("./" + own).c_str())) {
    case NAME_RESERVED_CHARACTER: return "holds a character that Windows does not allow in file names";
    case NAME_DEVICE: return "is a device name on Windows";
    default: break;
  }
  if (!own.empty() && own.back() == '.') return "ends with a dot, which Windows drops";
  if (!own.empty() && own.back() == ' ') return "ends with a blank, which Windows drops";
  return "";
}

// The name as Windows compares it within its folder.
std::string WindowsKey(const NameParts& parts) {
  std::string own = parts.own;
  while (!own.empty() && (own.back() == '.' || own.back() == ' ')) own.pop_back();
  for (char& c : own) c = LowerAscii(c);
  return parts.folder + "/" + own;
}

std::string SameNameLine(const std::vector<std::string>& paths) {
  std::string line;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) line += i + 1 == paths.size() ? " and " : ", ";
    line += Shown(paths[i]);
  }
  return line + " are one name on Windows, which ignores case and trailing dots and blanks";
}

}  // namespace

void CheckWindowsNames(const std::vector<MemberSource>& members) {
  std::map<std::string, std::vector<std::string>> pathsByKey;
  for (const MemberSource& member : members) pathsByKey[WindowsKey(SplitName(member.name))].push_back(member.path);
  std::string lines;
  for (const MemberSource& member : members) {
    NameParts parts = SplitName(member.name);
    std::string problem = OwnNameProblem(parts.own);
    if (!problem.empty()) lines += "\n  " + Shown(member.path) + ": " + problem;
    const std::vector<std::string>& same = pathsByKey[WindowsKey(parts)];
    if (same.size() > 1 && same.front() == member.path) lines += "\n  " + SameNameLine(same);
  }
  if (!lines.empty()) Refuse(EXIT_UNSUPPORTED, "input names that Windows cannot hold as files:" + lines);
}
