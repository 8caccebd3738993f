// Where a trailer's folder places the files (see archive_folder.h).
#include "tools/fardel-sfx/read/archive_folder.h"

#include "archive/name_rules.h"
#include "common/text.h"

namespace {

// The last component without a drive in front, as Windows names it: its
// dots and blanks at the end dropped, so that ".", ".." and "..." leave
// nothing.
std::string LastName(const std::string& folder) {
  // Cutting the drive first lets "C:App", which has no separator, give "App"; "C:\" leaves only a
  // separator and so ends up empty.
  std::string rest = folder.size() >= 2 && folder[1] == ':' ? folder.substr(2) : folder;
  while (!rest.empty() && IsSeparator(rest.back())) rest.pop_back();
  size_t start = rest.size();
  while (start > 0 && !IsSeparator(rest[start - 1])) --start;
  std::string last = rest.substr(start);
  while (!last.empty() && (last.back() == ' ' || last.back() == '.')) last.pop_back();
  return last;
}

}  // namespace

FolderPlace PlaceOfFolder(const std::string& folder) {
  if (folder.empty()) return FolderPlace::None;
  // Has to come before the rooted test, which a network path would pass as well, since
  // "\\server\share" also begins with a separator.
  if (folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1])) return FolderPlace::Network;
  if (IsSeparator(folder[0])) return FolderPlace::Rooted;
  if (folder.size() >= 2 && folder[1] == ':') return FolderPlace::Drive;
  // Only the parent-component verdict matters here; a folder the rule classifies in any other way
  // is still placed as Relative.
  if (ClassifyMemberName(folder.c_str()) == NAME_PARENT_COMPONENT) return FolderPlace::ClimbsOut;
  return FolderPlace::Relative;
}

std::string FolderUsedHere(const std::string& folder) {
  FolderPlace place = PlaceOfFolder(folder);
  if (place == FolderPlace::Relative) return folder;
  std::string last = place == FolderPlace::None ? "" : LastName(folder);
  // Whatever is not relative shrinks to one name below the current folder: "..\..\App" gives
  // "./App" and "\\server\share" gives "./share", while "..\.." loses its last dots and gives ".".
  return last.empty() ? "." : "./" + last;
}

std::string FolderPlaceProblem(FolderPlace place) {
  switch (place) {
    case FolderPlace::ClimbsOut: return "climbs out of the folder it is run in";
    case FolderPlace::Rooted: return "is absolute (the root of the current drive)";
    case FolderPlace::Drive: return "is absolute (it names a drive)";
    case FolderPlace::Network: return "is absolute (a network path)";
    default: return "";
  }
}

const char* FolderPlaceName(FolderPlace place) {
  switch (place) {
    case FolderPlace::None: return "none";
    case FolderPlace::Relative: return "relative";
    case FolderPlace::ClimbsOut: return "climbs out";
    case FolderPlace::Rooted: return "rooted";
    case FolderPlace::Drive: return "drive";
    case FolderPlace::Network: return "network";
  }
  // Reached only by a value outside the enumerators; with no default in the switch, compilers can
  // warn when a new place is not handled.
  return "none";
}
