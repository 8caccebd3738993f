// Moving a finished set into place (see set_publish.h). Each move is a
// rename within one file system: the temporary folder lies in DIR, or
// beside it when DIR is made by the move.
#include "tools/fardel-sfx/build/set_publish.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/volume_names.h"
#include "tools/fardel-sfx/shared/file_system.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/temporary_output.h"

namespace {

const char LABEL_FILE_NAME[] = ".windows-label";
// In the temporary folder, where the earlier set's files of disk N go.
const char EARLIER_DISK_PREFIX[] = "earlier-disk";
const char LINKED_DISK_FOLDER[] = "a symbolic link, which the build does not write through";

struct Move {
  std::string from;
  std::string to;
  std::string shown;   // the one in DIR, for a message
};

// DIR/disk1, DIR/disk2, ... as far as they go, and the names of the
// earlier set's own files in them.
struct EarlierSet {
  uint32_t disks = 0;
  std::vector<std::string> ownNames;
};

bool EndsWith(const std::string& text, const char* end) {
  size_t length = std::strlen(end);
  return text.size() > length && text.compare(text.size() - length, length, end) == 0;
}

// Every disk folder of the earlier set must be a folder of its own; one
// of the first newDisks that is something else is in the way.
EarlierSet ScanEarlierSet(const VolumeSetSettings& settings, uint32_t newDisks) {
  EarlierSet earlier;
  for (uint32_t number = 1; number <= VOLUME_SET_MAX_DISKS; ++number) {
    std::string folder = DiskFolder(settings, number);
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0) break;
    if (S_ISLNK(info.st_mode)) RefuseFile(EXIT_UNREADABLE, folder, LINKED_DISK_FOLDER);
    if (!S_ISDIR(info.st_mode)) {
      if (number <= newDisks) RefuseFile(EXIT_UNREADABLE, folder, std::strerror(ENOTDIR));
      break;
    }
    earlier.disks = number;
  }
  std::vector<std::string> stems = {settings.stem};
  std::vector<std::string> names;
  if (earlier.disks > 0 && ListFolder(DiskFolder(settings, 1), &names)) {
    std::vector<std::string> programs;
    for (const std::string& name : names) {
      if (EndsWith(name, VOLUME_EXE_EXTENSION) && IsRegularFile(DiskFolder(settings, 1) + "/" + name)) {
        programs.push_back(name.substr(0, name.size() - std::strlen(VOLUME_EXE_EXTENSION)));
      }
    }
    if (programs.size() == 1 && programs.front() != settings.stem) stems.push_back(programs.front());
  }
  earlier.ownNames.push_back(LABEL_FILE_NAME);
  for (const std::string& stem : stems) {
    earlier.ownNames.push_back(stem + VOLUME_EXE_EXTENSION);
    earlier.ownNames.push_back(stem + VOLUME_ZIP_EXTENSION);
  }
  return earlier;
}

bool Exists(const std::string& path, struct stat* info) { return ::lstat(path.c_str(), info) == 0; }

// The new file at from takes the owner, group and mode of the earlier
// file it replaces, as far as this process may give them.
void TakeAttributes(const std::string& from, const struct stat& earlier) {
  if (!S_ISREG(earlier.st_mode)) return;
  if (::lchown(from.c_str(), earlier.st_uid, earlier.st_gid) != 0) (void)::lchown(from.c_str(), uid_t(-1), earlier.st_gid);
  (void)::chmod(from.c_str(), earlier.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
}

// The moves that put the new set in place of the earlier one, checked
// against what DIR holds; each earlier file goes into the temporary
// folder before the new one takes its place.
std::vector<Move> PlanMoves(const VolumeSet& set, const EarlierSet& earlier) {
  uint32_t disks = uint32_t(set.disks.size());
  std::vector<Move> moves;
  for (uint32_t number = 1; number <= std::max(disks, earlier.disks); ++number) {
    std::string place = DiskPlace(set, number);
    std::string folder = DiskFolder(set.settings, number);
    if (number > earlier.disks) {
      moves.push_back({place, folder, folder});
      continue;
    }
    std::string holding = set.building + "/" + EARLIER_DISK_PREFIX + std::to_string(number);
    if (::mkdir(holding.c_str(), 0700) != 0) RefuseSystemError(EXIT_UNREADABLE, holding);
    std::vector<std::string> names;
    if (number <= disks && !ListFolder(place, &names)) RefuseSystemError(EXIT_UNREADABLE, place);
    std::vector<std::string> replaced = earlier.ownNames;
    replaced.insert(replaced.end(), names.begin(), names.end());
    std::sort(replaced.begin(), replaced.end());
    replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
    for (const std::string& name : replaced) {
      struct stat info;
      std::string target = folder + "/" + name;
      bool isNew = std::find(names.begin(), names.end(), name) != names.end();
      if (!Exists(target, &info)) continue;
      if (S_ISDIR(info.st_mode)) {
        if (isNew) RefuseFile(EXIT_UNREADABLE, target, std::strerror(EISDIR));
        continue;   // not a file of the set
      }
      if (isNew) TakeAttributes(place + "/" + name, info);
      moves.push_back({target, holding + "/" + name, target});
    }
    for (const std::string& name : names) moves.push_back({place + "/" + name, folder + "/" + name, folder + "/" + name});
  }
  return moves;
}

// A rename that replaces nothing (a plain one where the file system
// knows no such flag, the target having been seen missing).
bool MoveEntry(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  struct stat info;
  if (Exists(to, &info)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Flushes each volume file to disk here rather than as it is closed, so
// that a set refused part way costs no waiting for the disk.
bool FlushDisk(const std::string& place) {
  std::vector<std::string> names;
  if (!ListFolder(place, &names)) return false;
  for (const std::string& name : names) {
    int descriptor = open((place + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    bool flushed = descriptor >= 0 && fsync(descriptor) == 0;
    if (descriptor >= 0) close(descriptor);
    if (!flushed) return false;
  }
  return FlushFolder(place);
}

// Creates (or takes over, when a killed build left it: *left) the
// marker, locked.
int TakeMarker(const std::string& folder, bool* left) {
  std::string marker = ReplacingMarkerPath(folder);
  struct stat info;
  *left = Exists(marker, &info);
  int descriptor = open(marker.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (descriptor < 0) RefuseSystemError(EXIT_UNREADABLE, marker);
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    close(descriptor);
    Refuse(EXIT_UNREADABLE, folder + ": another build is replacing the set in it (" + marker + " is locked)");
  }
  if (!FlushFolder(folder)) RefuseSystemError(EXIT_UNREADABLE, folder);
  return descriptor;
}

void ReplaceEarlierSet(const VolumeSet& set) {
  const std::string& folder = set.settings.folder;
  uint32_t disks = uint32_t(set.disks.size());
  EarlierSet earlier = ScanEarlierSet(set.settings, disks);
  std::vector<Move> moves = PlanMoves(set, earlier);
  bool markerLeft;
  int marker = TakeMarker(folder, &markerLeft);
  HoldSignals();
  size_t made = 0;
  while (made < moves.size() && MoveEntry(moves[made].from, moves[made].to)) ++made;
  if (made < moves.size()) {
    int reason = errno;
    std::string failed = moves[made].shown;
    bool restored = true;
    for (size_t undo = made; undo-- > 0;) restored = MoveEntry(moves[undo].to, moves[undo].from) && restored;
    if (restored && !markerLeft) {   // a marker left before still tells of a mixed set
      unlink(ReplacingMarkerPath(folder).c_str());
      FlushFolder(folder);
    }
    if (!restored) KeepTemporaryOutput();   // it holds files of the earlier set
    close(marker);
    std::string problem = failed + ": " + std::strerror(reason);
    if (restored) Refuse(EXIT_UNREADABLE, problem);
    Refuse(EXIT_UNREADABLE, problem + "; the earlier set could not be put back whole: " + folder +
                                "'s disks may come from two builds, and its files are kept in " + set.building);
  }
  bool flushed = FlushFolder(folder);
  for (uint32_t number = 1; number <= disks; ++number) flushed = FlushFolder(DiskFolder(set.settings, number)) && flushed;
  unlink(ReplacingMarkerPath(folder).c_str());   // the new set is whole
  flushed = FlushFolder(folder) && flushed;
  close(marker);
  RemoveTemporaryOutput();   // with the earlier set's files
  for (uint32_t number = disks + 1; number <= earlier.disks; ++number) {
    ::rmdir(DiskFolder(set.settings, number).c_str());   // only when nothing else is left in it
  }
  ReleaseSignals();
  if (!flushed) RefuseSystemError(EXIT_UNREADABLE, folder);
}

}  // namespace

std::string DiskPlace(const VolumeSet& set, uint32_t number) {
  return set.building + "/" + DISK_FOLDER_PREFIX + std::to_string(number);
}

void RefuseLinkedDiskFolders(const VolumeSetSettings& settings) { ScanEarlierSet(settings, 0); }

void PublishVolumeSet(const VolumeSet& set) {
  uint32_t disks = uint32_t(set.disks.size());
  for (uint32_t number = 1; number <= disks; ++number) {
    if (!FlushDisk(DiskPlace(set, number))) RefuseSystemError(EXIT_UNREADABLE, DiskFolder(set.settings, number));
  }
  if (!set.folderExisted) {
    MoveTemporaryFolderInto(set.settings.folder);
    return;
  }
  ReplaceEarlierSet(set);
}
