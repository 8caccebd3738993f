// Checks on member names, shared by archives built from files and archives
// copied from a ZIP file. The stub splits names at "/" and "\" and stops
// the run at a ".." component or a name longer than it can hold.
#include "tools/fardel-sfx/member_names.h"

#include "archive/archive_state.h"
#include "tools/fardel-sfx/refuse.h"

namespace {

bool HasParentComponent(const std::string& name) {
  size_t start = 0;
  for (;;) {
    size_t end = name.find_first_of("/\\", start);
    size_t length = (end == std::string::npos ? name.size() : end) - start;
    if (name.compare(start, length, "..") == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

}  // namespace

void CheckMemberName(const std::string& name) {
  if (name.size() > MEMBER_NAME_MAX) {
    Refuse(EXIT_UNSUPPORTED, "member name is " + std::to_string(name.size()) + " bytes, at most " +
                                 std::to_string(MEMBER_NAME_MAX) + " fit: " + name);
  }
  if (HasParentComponent(name)) Refuse(EXIT_UNSUPPORTED, "member name has a \"..\" component: " + name);
}

void CheckUniqueName(const std::string& name, std::set<std::string>& seen) {
  if (!seen.insert(name).second) Refuse(EXIT_UNSUPPORTED, "duplicate member name: " + name);
}
