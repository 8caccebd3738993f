// Walking the inputs of a build. Symbolic links are followed; names come
// from the file system as bytes and are stored unchanged, with "/" between
// components.
#include "tools/fardel-sfx/member_scan.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "tools/fardel-sfx/refuse.h"

namespace fs = std::filesystem;

namespace {

struct stat StatInput(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) RefuseSystemError(EXIT_UNREADABLE, path);
  return info;
}

// The last component of an input as given: "x/" and "a/./x" give "x",
// "." gives the current folder's name.
std::string InputName(const std::string& input) {
  fs::path normal = fs::path(input).lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();
  if (normal.filename() == "." || normal.filename() == "..") normal = fs::absolute(normal).lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();
  std::string name = normal.filename().string();
  if (name.empty() || name == "." || name == "..") Refuse(EXIT_USAGE, "input has no name to store: " + input);
  return name;
}

std::vector<std::string> SortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code failure;
  fs::directory_iterator entries(folder, failure);
  if (failure) RefuseFile(EXIT_UNREADABLE, folder, failure.message());
  for (const fs::directory_entry& entry : entries) names.push_back(entry.path().filename().string());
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

void AddInput(const std::string& path, const std::string& name, std::set<FolderIdentity>& ancestors,
              Collection& collection) {
  struct stat info = StatInput(path);
  std::vector<MemberSource>& members = collection.members;
  if (Excluded(collection.excludes, name, S_ISDIR(info.st_mode))) return;
  if (S_ISDIR(info.st_mode)) {
    FolderIdentity identity{info.st_dev, info.st_ino};
    if (!ancestors.insert(identity).second) RefuseFile(EXIT_UNSUPPORTED, path, "folder loop through a link");
    members.push_back({name + "/", path, true, info.st_mtime, uint32_t(info.st_mode), 0});
    for (const std::string& entry : SortedEntries(path)) {
      AddInput((fs::path(path) / entry).string(), name + "/" + entry, ancestors, collection);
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
