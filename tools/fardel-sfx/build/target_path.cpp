// The length of a member's path on Windows (see target_path.h). Lengths
// are counted as the system's wide calls count them, by the host's own
// count of UTF-16 units; the name is joined as the program joins it:
// without its leading separators, each run of separators as one, a
// folder's trailing separator dropped, and so are those at the end of the
// folder.
#include "tools/fardel-sfx/build/target_path.h"

#include "common/text.h"
#include "platform/posix/posix_state.h"

namespace {

// C:\Users\, a user name of 20 characters, \AppData\Local\Temp.
constexpr uint32_t ASSUMED_USER_NAME_UNITS = 20;
const std::string ASSUMED_FOLDER =
    "C:\\Users\\" + std::string(ASSUMED_USER_NAME_UNITS, 'u') + "\\AppData\\Local\\Temp";

bool NamesAPlace(const std::string& folder) {
  bool drive = folder.size() >= 2 && folder[1] == ':';
  bool network = folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]);
  return drive || network;
}

// The member name as it is joined: no separators in front or at the end,
// each run of them one.
std::string Joined(const std::string& text) {
  std::string joined;
  for (char c : text) {
    bool separator = IsSeparator(c);
    if (separator && (joined.empty() || joined.back() == '\\')) continue;
    joined += separator ? '\\' : c;
  }
  if (!joined.empty() && joined.back() == '\\') joined.pop_back();
  return joined;
}

}  // namespace

TargetPath TargetPathOf(const std::string& name, const std::string& folder) {
  TargetPath path;
  path.certain = NamesAPlace(folder);
  std::string base = path.certain ? folder : ASSUMED_FOLDER + (folder.empty() ? "" : "\\" + folder);
  path.folder = path.certain ? folder
                             : (folder.empty() ? "" : folder + " in ") + "the default folder, taken as " +
                                   ASSUMED_FOLDER_TEXT;
  while (base.size() > 1 && IsSeparator(base.back())) base.pop_back();
  std::string whole = base + "\\" + Joined(name);
  path.units = PosixUtf16Units(whole.c_str());
  return path;
}

std::string TargetPathProblem(const TargetPath& path) {
  if (path.units <= WINDOWS_PATH_UNITS_MAX) return "";
  return std::to_string(path.units) + " UTF-16 units below " + path.folder + ", over the " +
         std::to_string(WINDOWS_PATH_UNITS_MAX) + " of a Windows path";
}
