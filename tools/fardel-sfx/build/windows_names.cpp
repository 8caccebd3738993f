// Windows name rules on the members of a build (see windows_names.h). A
// member's name is judged by the stub's rules (archive/name_rules.h,
// archive/same_file.h through name_collisions.h); for names taken from a
// file system that allows more, the builder adds the backslash, which the
// stub reads as a separator, and the trailing dot or blank, which Windows
// drops. What the stub would stop at is refused, listed one line for each
// member; what may only go wrong on some systems is a warning.
#include "tools/fardel-sfx/build/windows_names.h"

#include <cstdio>
#include <string>

#include "archive/name_rules.h"
#include "archive/record_rules.h"
#include "common/text.h"
#include "tools/fardel-sfx/read/name_collisions.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/target_path.h"

namespace {

const char WINDOWS_NAMES_HEADING[] = "names that Windows cannot hold as files:";

// The last component of a member name, without a folder's final "/".
std::string OwnName(const std::string& name) {
  std::string path = name;
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path.substr(path.rfind('/') + 1);
}

// The verdicts that are Windows' own, of a whole name or of a component
// below a folder; "" for the others.
std::string VerdictProblem(MemberNameVerdict verdict) {
  if (verdict == NAME_RESERVED_CHARACTER) return "holds a character that Windows does not allow in file names";
  if (verdict == NAME_DEVICE) return "is a device name on Windows";
  return "";
}

// A component below a folder: "./" in front, so that a colon second is a
// reserved character there, not a drive. Names that climb up never come
// here: they are refused with every member name before.
std::string OwnNameProblem(const std::string& own) {
  if (own.find('\\') != std::string::npos) return "holds \\, which the program reads as a folder separator";
  std::string verdict = VerdictProblem(ClassifyMemberName(("./" + own).c_str()));
  if (!verdict.empty()) return verdict;
  if (!own.empty() && own.back() == '.') return "ends with a dot, which Windows drops";
  if (!own.empty() && own.back() == ' ') return "ends with a blank, which Windows drops";
  return "";
}

bool DroppedAtEnd(char c) { return c == '.' || c == ' '; }

// Some component of the name (separated by "/" or "\") ends in a dot or a
// blank; "." and ".." are the folder's own.
bool ComponentLosesItsEnd(const std::string& name) {
  size_t start = 0;
  for (size_t at = 0; at <= name.size(); ++at) {
    if (at < name.size() && !IsSeparator(name[at])) continue;
    std::string component = name.substr(start, at - start);
    bool dotsOnly = component.find_first_not_of('.') == std::string::npos;
    if (!component.empty() && !dotsOnly && DroppedAtEnd(component.back())) return true;
    start = at + 1;
  }
  return false;
}

// What every build checks of its members, by their names as they unpack
// and as messages show them.
struct JudgedNames {
  std::vector<CollisionName> names;
  std::vector<std::string> shown;
};

// A line for each pair that collides, after the second member's own
// line; a line for each path that is too long, or a warning when the
// folder it lies in is only assumed.
void JudgeSharedRules(const JudgedNames& judged, const std::string& folder, std::vector<std::string>* lines) {
  std::vector<NameCollision> collisions = FindNameCollisions(judged.names);
  size_t next = 0;
  for (size_t index = 0; index < judged.names.size(); ++index) {
    for (; next < collisions.size() && collisions[next].second == index; ++next) {
      const NameCollision& pair = collisions[next];
      lines[index].push_back(CollisionText(judged.shown[pair.first], judged.shown[pair.second], pair.kind));
    }
    TargetPath path = TargetPathOf(judged.names[index].name, folder);
    std::string problem = TargetPathProblem(path);
    if (problem.empty()) continue;
    if (path.certain) {
      lines[index].push_back(judged.shown[index] + ": " + problem);
    } else {
      std::fprintf(stderr, "fardel-sfx: warning: %s: %s\n", judged.shown[index].c_str(), problem.c_str());
    }
  }
}

void RefuseListed(const std::string& heading, const std::vector<std::vector<std::string>>& lines) {
  std::vector<std::string> listed;
  for (const std::vector<std::string>& member : lines) listed.insert(listed.end(), member.begin(), member.end());
  if (!listed.empty()) RefuseListing(EXIT_UNSUPPORTED, heading, listed);
}

}  // namespace

void CheckWindowsNames(const std::vector<MemberSource>& members, const std::string& folder) {
  JudgedNames judged;
  std::vector<std::vector<std::string>> lines(members.size());
  for (size_t index = 0; index < members.size(); ++index) {
    const MemberSource& member = members[index];
    judged.names.push_back({member.name, member.directory});
    judged.shown.push_back(QuotedText(member.path));
    std::string problem = OwnNameProblem(OwnName(member.name));
    if (!problem.empty()) lines[index].push_back(judged.shown.back() + ": " + problem);
  }
  JudgeSharedRules(judged, folder, lines.data());
  RefuseListed(std::string("input ") + WINDOWS_NAMES_HEADING, lines);
}

void CheckCopiedNames(const std::string& zipPath, const std::vector<CopiedName>& names, const std::string& folder) {
  JudgedNames judged;
  std::vector<std::vector<std::string>> lines(names.size());
  for (size_t index = 0; index < names.size(); ++index) {
    const CopiedName& name = names[index];
    bool zero = name.stored.find('\0') != std::string::npos;
    judged.names.push_back({name.unpacked, NameIsFolder(name.unpacked.c_str())});
    judged.shown.push_back(QuotedText(zero ? name.stored : name.unpacked));
    std::string problem = zero ? "holds a zero byte" : VerdictProblem(ClassifyMemberName(name.unpacked.c_str()));
    if (!problem.empty()) lines[index].push_back(judged.shown.back() + ": " + problem);
    if (ComponentLosesItsEnd(name.unpacked)) {
      std::fprintf(stderr, "fardel-sfx: warning: %s: a component ends with a dot or a blank, which Windows drops\n",
                   judged.shown.back().c_str());
    }
  }
  JudgeSharedRules(judged, folder, lines.data());
  RefuseListed(zipPath + ": member " + WINDOWS_NAMES_HEADING, lines);
}
