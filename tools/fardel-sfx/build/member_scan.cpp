// Walking the inputs of a build. Symbolic links are followed; names come
// from the file system as bytes and are stored unchanged, with "/" between
// components.
#include "tools/fardel-sfx/build/member_scan.h"

#include <fnmatch.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "tools/fardel-sfx/shared/file_system.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/temporary_output.h"

namespace {

struct stat StatInput(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) RefuseSystemError(EXIT_UNREADABLE, path);
  return info;
}

// The components of a path read without looking at the disk: empty ones
// and "." dropped, each ".." taking out the component before it; ".."
// stays only at the start of a relative path, and the root's ".." is the
// root.
std::vector<std::string> NormalComponents(const std::string& path) {
  std::vector<std::string> parts;
  bool absolute = !path.empty() && path[0] == '/';
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  return parts;
}

// The last component of an input as given: "x/" and "a/./x" give "x",
// "." gives the current folder's name.
std::string InputName(const std::string& input) {
  std::vector<std::string> parts = NormalComponents(input);
  bool relative = !input.empty() && input[0] != '/';
  if (relative && (parts.empty() || parts.back() == "..")) {   // named from the current folder
    char* current = ::getcwd(nullptr, 0);
    parts = current == nullptr ? std::vector<std::string>{} : NormalComponents(std::string(current) + "/" + input);
    ::free(current);
  }
  if (parts.empty()) RefuseFile(EXIT_USAGE, input, "no name to store");
  return parts.back();
}

std::vector<std::string> SortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (!ListFolder(folder, &names)) RefuseSystemError(EXIT_UNREADABLE, folder);
  std::sort(names.begin(), names.end());
  return names;
}

// The folders on the way down, by device and inode, so that a link back
// to one of them is noticed instead of followed for ever.
using FolderIdentity = std::pair<dev_t, ino_t>;

bool Matches(const std::string& pattern, const std::string& name) {
  return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

bool Excluded(const std::vector<std::string>& excludes, const std::string& name, bool folder) {
  for (const std::string& pattern : excludes) {
    bool folderPattern = !pattern.empty() && pattern.back() == '/';
    if (folderPattern ? folder && Matches(pattern, name + "/") : Matches(pattern, name)) return true;
  }
  return false;
}

// The walk's fixed company: the exclusions and the members found so far.
struct Collection {
  const std::vector<std::string>& excludes;
  std::vector<MemberSource>& members;
};

// A temporary of this tool (or one an earlier build left when it was
// killed) is never packed; the build names it on stderr.
bool LeftOutAsTemporary(const std::string& path, const std::string& name) {
  if (!IsTemporaryName(name.substr(name.rfind('/') + 1))) return false;
  std::fflush(stdout);
  std::fprintf(stderr, "fardel-sfx: %s: left out: named like a temporary file of fardel-sfx\n", path.c_str());
  return true;
}

void AddInput(const std::string& path, const std::string& name, std::set<FolderIdentity>& ancestors,
              Collection& collection) {
  if (LeftOutAsTemporary(path, name)) return;
  struct stat info = StatInput(path);
  std::vector<MemberSource>& members = collection.members;
  if (Excluded(collection.excludes, name, S_ISDIR(info.st_mode))) return;
  if (S_ISDIR(info.st_mode)) {
    FolderIdentity identity{info.st_dev, info.st_ino};
    if (!ancestors.insert(identity).second) RefuseFile(EXIT_UNSUPPORTED, path, "folder loop through a link");
    members.push_back({name + "/", path, true, info.st_mtime, uint32_t(info.st_mode), 0});
    for (const std::string& entry : SortedEntries(path)) {
      AddInput(JoinPath(path, entry), name + "/" + entry, ancestors, collection);
    }
    ancestors.erase(identity);
  } else if (S_ISREG(info.st_mode)) {
    members.push_back({name, path, false, info.st_mtime, uint32_t(info.st_mode), uint64_t(info.st_size)});
  } else {
    RefuseFile(EXIT_UNSUPPORTED, path, "not a file or folder");
  }
}

}  // namespace

std::vector<MemberSource> CollectMembers(const std::vector<std::string>& inputs,
                                         const std::vector<std::string>& excludes) {
  std::vector<MemberSource> members;
  Collection collection{excludes, members};
  for (const std::string& input : inputs) {
    StatInput(input);
    std::set<FolderIdentity> ancestors;
    AddInput(input, InputName(input), ancestors, collection);
  }
  return members;
}
