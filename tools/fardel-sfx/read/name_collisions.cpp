// Finding the pairs (see name_collisions.h). Each name's same-file key
// is the key of its components joined by "\", so the key of each folder
// a member needs is a prefix of the member's own key, cut at a "\". The
// keys met so far are kept as files or as folders, each with the first
// member that brought it in.
#include "tools/fardel-sfx/read/name_collisions.h"

#include <map>

#include "archive/record_rules.h"
#include "archive/same_file.h"
#include "stream/stream_state.h"
#include "tools/fardel-sfx/shared/member_names.h"

namespace {

constexpr char KEY_SEPARATOR = '\\';

std::string KeyOf(const std::string& name) {
  char key[SameFileKeyCapacity(OUTPUT_PATH_SIZE)];
  SameFileKey(name.c_str(), key, sizeof(key));
  return key;
}

struct KnownKeys {
  std::map<std::string, size_t> files;
  std::map<std::string, size_t> folders;
};

// The folders the member needs (for a folder entry, itself too): false,
// with the pair, when one of them is a file already.
bool EnterFolders(KnownKeys& known, const std::string& key, bool folder, size_t index, NameCollision* collision) {
  for (size_t cut = key.find(KEY_SEPARATOR);; cut = key.find(KEY_SEPARATOR, cut + 1)) {
    if (cut == std::string::npos && !folder) return true;
    std::string level = key.substr(0, cut);
    auto file = known.files.find(level);
    if (file != known.files.end()) {
      *collision = {file->second, index, CollisionKind::FileAndFolder};
      return false;
    }
    known.folders.emplace(level, index);
    if (cut == std::string::npos) return true;
  }
}

bool EnterFile(KnownKeys& known, const std::string& key, size_t index, NameCollision* collision) {
  auto file = known.files.find(key);
  if (file != known.files.end()) {
    *collision = {file->second, index, CollisionKind::SameFile};
    return false;
  }
  auto folder = known.folders.find(key);
  if (folder != known.folders.end()) {
    *collision = {folder->second, index, CollisionKind::FileAndFolder};
    return false;
  }
  known.files.emplace(key, index);
  return true;
}

}  // namespace

std::vector<CollisionName> UnpackedNames(const std::vector<ListedMember>& members) {
  std::vector<CollisionName> names;
  for (const ListedMember& member : members) {
    names.push_back({UnpackedName(member.name, member.flags), NameIsFolder(member.name.c_str())});
  }
  return names;
}

std::vector<NameCollision> FindNameCollisions(const std::vector<CollisionName>& names) {
  KnownKeys known;
  std::vector<NameCollision> collisions;
  for (size_t index = 0; index < names.size(); ++index) {
    std::string key = KeyOf(names[index].name);
    if (key.empty()) continue;   // the target folder itself
    NameCollision collision;
    bool sound = EnterFolders(known, key, names[index].folder, index, &collision) &&
                 (names[index].folder || EnterFile(known, key, index, &collision));
    if (!sound) collisions.push_back(collision);
  }
  return collisions;
}

std::string CollisionText(const std::string& first, const std::string& second, CollisionKind kind) {
  if (kind == CollisionKind::SameFile) return first + " and " + second + " are one file on Windows";
  return first + " and " + second + " are a file and a folder of one name on Windows";
}
