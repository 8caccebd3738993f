// Checks on member names, shared by archives built from files, archives
// copied from a ZIP file and the info command's walk. The verdict on a
// name is the stub's own (archive/name_rules.h): the stub stops the run at
// a component that climbs up, a drive in front, a device name or a
// character Windows does not allow, and at a name longer than it holds.
#include "tools/fardel-sfx/member_names.h"

#include "archive/archive_state.h"
#include "archive/name_rules.h"
#include "tools/fardel-sfx/refuse.h"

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
  if (name.size() > MEMBER_NAME_MAX) {
    Refuse(EXIT_UNSUPPORTED, "member name is " + std::to_string(name.size()) + " bytes, at most " +
                                 std::to_string(MEMBER_NAME_MAX) + " fit: " + name);
  }
  MemberNameVerdict verdict = ClassifyMemberName(name.c_str());
  if (verdict == NAME_PARENT_COMPONENT || verdict == NAME_DRIVE) Refuse(EXIT_UNSUPPORTED, MemberNameProblem(name));
}

void CheckUniqueName(const std::string& name, std::set<std::string>& seen) {
  if (!seen.insert(name).second) Refuse(EXIT_UNSUPPORTED, "duplicate member name: " + name);
}
