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

// The member of a file of this key, or EMPTY_FILE_SLOT; with slot, where
// it lies or may be put.
uint32_t FindFile(const CollisionFinder& finder, const std::string& key, uint32_t hash, size_t* slot) {
  size_t mask = finder.files.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const CollisionFileSlot& file = finder.files[at];
    if (file.index == EMPTY_FILE_SLOT) {
      *slot = at;
      return EMPTY_FILE_SLOT;
    }
    if (file.hash == hash && KeyOf(finder.nameOf(file.index).name) == key) {
      *slot = at;
      return file.index;
    }
  }
}

void GrowFiles(CollisionFinder& finder) {
  std::vector<CollisionFileSlot> old(finder.files.size() * 2, CollisionFileSlot{0, EMPTY_FILE_SLOT});
  old.swap(finder.files);
  size_t mask = finder.files.size() - 1;
  for (const CollisionFileSlot& file : old) {
    if (file.index == EMPTY_FILE_SLOT) continue;
    size_t at = file.hash & mask;
    while (finder.files[at].index != EMPTY_FILE_SLOT) at = (at + 1) & mask;
    finder.files[at] = file;
  }
}

void PutFile(CollisionFinder& finder, uint32_t hash, size_t slot) {
  finder.files[slot] = CollisionFileSlot{hash, uint32_t(finder.next)};
  if (++finder.fileCount * 2 > finder.files.size()) GrowFiles(finder);
}

// How much of key the folders the last member entered cover: the length
// of lastFolder when key starts with its levels, else 0.
size_t KnownFolderLength(const CollisionFinder& finder, const std::string& key) {
  size_t length = finder.lastFolder.size();
  if (length == 0 || key.compare(0, length, finder.lastFolder) != 0) return 0;
  return key.size() == length || key[length] == KEY_SEPARATOR ? length : 0;
}

// The folders the member needs (for a folder entry, itself too): false,
// with the pair, when one of them is a file already. A folder once known
// never becomes a file (that file's member would collide with it), so the
// levels the last member entered are passed over.
bool EnterFolders(CollisionFinder& finder, const std::string& key, bool folder, NameCollision* collision) {
  size_t known = KnownFolderLength(finder, key);
  for (size_t cut = key.find(KEY_SEPARATOR, known == 0 ? 0 : known + 1);; cut = key.find(KEY_SEPARATOR, cut + 1)) {
    if (cut == std::string::npos && !folder) return true;
    std::string level = key.substr(0, cut);
    size_t slot;
    uint32_t file = FindFile(finder, level, HashOf(level), &slot);
    if (file != EMPTY_FILE_SLOT) {
      *collision = {file, finder.next, CollisionKind::FileAndFolder};
      return false;
    }
    if (finder.folders.find(level) == finder.folders.end()) finder.folders.emplace(level, finder.next);
    finder.lastFolder = level;
    if (cut == std::string::npos) return true;
  }
}

bool EnterFile(CollisionFinder& finder, const std::string& key, NameCollision* collision) {
  uint32_t hash = HashOf(key);
  size_t slot;
  uint32_t file = FindFile(finder, key, hash, &slot);
  if (file != EMPTY_FILE_SLOT) {
    *collision = {file, finder.next, CollisionKind::SameFile};
    return false;
  }
  auto folder = finder.folders.find(key);
  if (folder != finder.folders.end()) {
    *collision = {folder->second, finder.next, CollisionKind::FileAndFolder};
    return false;
  }
  PutFile(finder, hash, slot);
  return true;
}

}  // namespace

void StartCollisionFinder(CollisionFinder& finder, std::function<CollisionName(size_t)> nameOf) {
  finder = CollisionFinder{};
  finder.nameOf = std::move(nameOf);
  finder.files.assign(FIRST_FILE_SLOTS, CollisionFileSlot{0, EMPTY_FILE_SLOT});
}

void AddCollisionName(CollisionFinder& finder, const CollisionName& name) {
  std::string key = KeyOf(name.name);
  if (!key.empty()) {   // not the target folder itself
    NameCollision collision;
    bool sound =
        EnterFolders(finder, key, name.folder, &collision) && (name.folder || EnterFile(finder, key, &collision));
    if (!sound) finder.collisions.push_back(collision);
  }
  ++finder.next;
}

CollisionName UnpackedCollisionName(const ListedMember& member) {
  return {UnpackedName(member.name, member.flags), NameIsFolder(member.name.c_str())};
}

std::vector<NameCollision> FindNameCollisions(const std::vector<CollisionName>& names) {
  CollisionFinder finder;
  StartCollisionFinder(finder, [&names](size_t index) { return names[index]; });
  for (const CollisionName& name : names) AddCollisionName(finder, name);
  return finder.collisions;
}

std::vector<NameCollision> FindNameCollisions(const std::vector<ListedMember>& members) {
  CollisionFinder finder;
  StartCollisionFinder(finder, [&members](size_t index) { return UnpackedCollisionName(members[index]); });
  for (const ListedMember& member : members) AddCollisionName(finder, UnpackedCollisionName(member));
  return finder.collisions;
}

std::string CollisionText(const std::string& first, const std::string& second, CollisionKind kind) {
  if (kind == CollisionKind::SameFile) return first + " and " + second + " are one file on Windows";
  return first + " and " + second + " are a file and a folder of one name on Windows";
}
