// Walking the inputs of a build. Symbolic links are followed; names come
// from the file system as bytes and are stored unchanged, with "/" between
// components.
#include "tools/fardel-sfx/build/member_scan.h"

#include <fnmatch.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "tools/fardel-sfx/shared/file_system.h"
#include "tools/fardel-sfx/shared/printable_text.h"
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

// An input named after -C, by a relative path: it is stored by that path.
bool BelowFolder(const BuildInput& input) {
  return !input.folder.empty() && !input.word.empty() && input.word[0] != '/';
}

// The stored name of an input below its -C folder: its path read without
// the disk, "" for the folder itself. A path that climbs out of the
// folder is refused, as its name would.
std::string PathBelowFolder(const BuildInput& input) {
  std::vector<std::string> parts = NormalComponents(input.word);
  if (!parts.empty() && parts.front() == "..") {
    Refuse(EXIT_USAGE, "input " + input.word + " lies outside -C " + input.folder +
                           ": a stored name cannot climb out of the folder");
  }
  std::string name;
  for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
  return name;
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

// The walk's fixed company: the exclusions, which of them left something
// out, and the members found so far.
struct Collection {
  const std::vector<std::string>& excludes;
  std::vector<bool> used;
  std::vector<MemberSource>& members;
};

bool Excluded(Collection& collection, const std::string& name, bool folder) {
  bool excluded = false;
  for (size_t index = 0; index < collection.excludes.size(); ++index) {
    const std::string& pattern = collection.excludes[index];
    bool folderPattern = !pattern.empty() && pattern.back() == '/';
    if (folderPattern ? folder && Matches(pattern, name + "/") : Matches(pattern, name)) {
      collection.used[index] = true;
      excluded = true;
    }
  }
  return excluded;
}

void WarnOfUnusedExcludes(const Collection& collection) {
  std::fflush(stdout);
  for (size_t index = 0; index < collection.excludes.size(); ++index) {
    if (collection.used[index]) continue;
    std::fprintf(stderr, "fardel-sfx: warning: --exclude %s left nothing out: no member name matches it as a whole\n",
                 PrintableText(collection.excludes[index]).c_str());
  }
}

// A temporary of this tool (or one an earlier build left when it was
// killed) is never packed; the build names it on stderr.
bool LeftOutAsTemporary(const std::string& path, const std::string& name) {
  if (!IsTemporaryName(name.substr(name.rfind('/') + 1))) return false;
  std::fflush(stdout);
  std::fprintf(stderr, "fardel-sfx: %s: left out: named like a temporary file of fardel-sfx\n", path.c_str());
  return true;
}

void AddInput(const std::string& path, const std::string& name, std::set<FolderIdentity>& ancestors,
              Collection& collection);

// Every entry of folder, named prefix followed by its own name.
void AddContents(const std::string& folder, const std::string& prefix, std::set<FolderIdentity>& ancestors,
                 Collection& collection) {
  for (const std::string& entry : SortedEntries(folder)) {
    AddInput(JoinPath(folder, entry), prefix + entry, ancestors, collection);
  }
}

void AddInput(const std::string& path, const std::string& name, std::set<FolderIdentity>& ancestors,
              Collection& collection) {
  if (LeftOutAsTemporary(path, name)) return;
  struct stat info = StatInput(path);
  std::vector<MemberSource>& members = collection.members;
  if (Excluded(collection, name, S_ISDIR(info.st_mode))) return;
  if (S_ISDIR(info.st_mode)) {
    FolderIdentity identity{info.st_dev, info.st_ino};
    if (!ancestors.insert(identity).second) RefuseFile(EXIT_UNSUPPORTED, path, "folder loop through a link");
    members.push_back({name + "/", path, true, info.st_mtime, uint32_t(info.st_mode), 0});
    AddContents(path, name + "/", ancestors, collection);
    ancestors.erase(identity);
  } else if (S_ISREG(info.st_mode)) {
    members.push_back({name, path, false, info.st_mtime, uint32_t(info.st_mode), uint64_t(info.st_size)});
  } else {
    RefuseFile(EXIT_UNSUPPORTED, path, "not a file or folder");
  }
}

}  // namespace

std::string InputPath(const BuildInput& input) {
  return BelowFolder(input) ? JoinPath(input.folder, input.word) : input.word;
}

std::vector<MemberSource> CollectMembers(const std::vector<BuildInput>& inputs,
                                         const std::vector<std::string>& excludes) {
  std::vector<MemberSource> members;
  Collection collection{excludes, std::vector<bool>(excludes.size()), members};
  for (const BuildInput& input : inputs) {
    std::set<FolderIdentity> ancestors;
    if (!BelowFolder(input)) {
      StatInput(input.word);
      AddInput(input.word, InputName(input.word), ancestors, collection);
      continue;
    }
    std::string name = PathBelowFolder(input);
    if (!name.empty()) {
      AddInput(InputPath(input), name, ancestors, collection);
      continue;
    }
    // The folder's contents: the folder itself is no member.
    struct stat info = StatInput(input.folder);
    if (!S_ISDIR(info.st_mode)) RefuseFile(EXIT_UNREADABLE, input.folder, std::strerror(ENOTDIR));
    ancestors.insert({info.st_dev, info.st_ino});
    AddContents(input.folder, "", ancestors, collection);
  }
  WarnOfUnusedExcludes(collection);
  return members;
}
