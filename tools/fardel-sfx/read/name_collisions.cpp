// Finding the pairs (see name_collisions.h). Each name's same-file key
// is the key of its components joined by "\", so the key of each folder
// a member needs is a prefix of the member's own key, cut at a "\". The
// keys met so far are kept as files or as folders, each with the first
// member that brought it in.
//
// A large archive holds many files and few folders: the folders' keys
// are kept whole, the files' as a 32-bit hash and the member's index in
// an open table, at most half full. A hash found is only a candidate:
// the earlier member's key is made again from its name and compared.
#include "tools/fardel-sfx/read/name_collisions.h"

#include "archive/record_rules.h"
#include "archive/same_file.h"
#include "stream/stream_state.h"
#include "tools/fardel-sfx/shared/member_names.h"

namespace {

constexpr char KEY_SEPARATOR = '\\';
constexpr size_t FIRST_FILE_SLOTS = 1024;   // a power of two, as every size of the table

std::string KeyOf(const std::string& name) {
  char key[SameFileKeyCapacity(OUTPUT_PATH_SIZE)];
  SameFileKey(name.c_str(), key, sizeof(key));
  return key;
}

uint32_t HashOf(const std::string& key) { return uint32_t(std::hash<std::string>()(key)); }

}  // namespace

CollisionFinder::CollisionFinder(std::function<CollisionName(size_t)> nameOf)
    : nameOf_(std::move(nameOf)), files_(FIRST_FILE_SLOTS, FileSlot{0, EMPTY_SLOT}) {}

uint32_t CollisionFinder::FindFile(const std::string& key, uint32_t hash, size_t* slot) {
  size_t mask = files_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const FileSlot& file = files_[at];
    if (file.index == EMPTY_SLOT) {
      *slot = at;
      return EMPTY_SLOT;
    }
    if (file.hash == hash && KeyOf(nameOf_(file.index).name) == key) {
      *slot = at;
      return file.index;
    }
  }
}

void CollisionFinder::GrowFiles() {
  std::vector<FileSlot> old(files_.size() * 2, FileSlot{0, EMPTY_SLOT});
  old.swap(files_);
  size_t mask = files_.size() - 1;
  for (const FileSlot& file : old) {
    if (file.index == EMPTY_SLOT) continue;
    size_t at = file.hash & mask;
    while (files_[at].index != EMPTY_SLOT) at = (at + 1) & mask;
    files_[at] = file;
  }
}

void CollisionFinder::PutFile(uint32_t hash, size_t slot) {
  files_[slot] = FileSlot{hash, uint32_t(next_)};
  if (++fileCount_ * 2 > files_.size()) GrowFiles();
}

// How much of key the folders the last member entered cover: the length
// of lastFolder_ when key starts with its levels, else 0.
size_t CollisionFinder::KnownFolderLength(const std::string& key) const {
  size_t length = lastFolder_.size();
  if (length == 0 || key.compare(0, length, lastFolder_) != 0) return 0;
  return key.size() == length || key[length] == KEY_SEPARATOR ? length : 0;
}

// The folders the member needs (for a folder entry, itself too): false,
// with the pair, when one of them is a file already. A folder once known
// never becomes a file (that file's member would collide with it), so the
// levels the last member entered are passed over.
bool CollisionFinder::EnterFolders(const std::string& key, bool folder, NameCollision* collision) {
  size_t known = KnownFolderLength(key);
  for (size_t cut = key.find(KEY_SEPARATOR, known == 0 ? 0 : known + 1);; cut = key.find(KEY_SEPARATOR, cut + 1)) {
    if (cut == std::string::npos && !folder) return true;
    std::string level = key.substr(0, cut);
    size_t slot;
    uint32_t file = FindFile(level, HashOf(level), &slot);
    if (file != EMPTY_SLOT) {
      *collision = {file, next_, CollisionKind::FileAndFolder};
      return false;
    }
    if (folders_.find(level) == folders_.end()) folders_.emplace(level, next_);
    lastFolder_ = level;
    if (cut == std::string::npos) return true;
  }
}

bool CollisionFinder::EnterFile(const std::string& key, NameCollision* collision) {
  uint32_t hash = HashOf(key);
  size_t slot;
  uint32_t file = FindFile(key, hash, &slot);
  if (file != EMPTY_SLOT) {
    *collision = {file, next_, CollisionKind::SameFile};
    return false;
  }
  auto folder = folders_.find(key);
  if (folder != folders_.end()) {
    *collision = {folder->second, next_, CollisionKind::FileAndFolder};
    return false;
  }
  PutFile(hash, slot);
  return true;
}

void CollisionFinder::Add(const CollisionName& name) {
  std::string key = KeyOf(name.name);
  if (!key.empty()) {   // not the target folder itself
    NameCollision collision;
    bool sound = EnterFolders(key, name.folder, &collision) && (name.folder || EnterFile(key, &collision));
    if (!sound) collisions_.push_back(collision);
  }
  ++next_;
}

CollisionName UnpackedCollisionName(const ListedMember& member) {
  return {UnpackedName(member.name, member.flags), NameIsFolder(member.name.c_str())};
}

std::vector<NameCollision> FindNameCollisions(const std::vector<CollisionName>& names) {
  CollisionFinder finder([&names](size_t index) { return names[index]; });
  for (const CollisionName& name : names) finder.Add(name);
  return finder.Collisions();
}

std::vector<NameCollision> FindNameCollisions(const std::vector<ListedMember>& members) {
  CollisionFinder finder([&members](size_t index) { return UnpackedCollisionName(members[index]); });
  for (const ListedMember& member : members) finder.Add(UnpackedCollisionName(member));
  return finder.Collisions();
}

std::string CollisionText(const std::string& first, const std::string& second, CollisionKind kind) {
  if (kind == CollisionKind::SameFile) return first + " and " + second + " are one file on Windows";
  return first + " and " + second + " are a file and a folder of one name on Windows";
}
