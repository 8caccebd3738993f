// Moving a finished set into place (see set_publish.h). Each move is a
// rename within one file system: the temporary folder lies in DIR, or
// beside it when DIR is made by the move.
#include "tools/fardel-sfx/set_publish.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/fardel-sfx/file_system.h"
#include "tools/fardel-sfx/refuse.h"
#include "tools/fardel-sfx/temporary_output.h"

namespace {

struct Move {
  std::string from;   // in the temporary folder
  std::string to;     // its place in DIR
};

bool IsFolder(const std::string& path, bool* exists) {
  struct stat info;
  *exists = ::stat(path.c_str(), &info) == 0;
  return *exists && S_ISDIR(info.st_mode);
}

// The renames that put disk number in place, checked against what DIR
// already holds.
void PlanDisk(const VolumeSet& set, uint32_t number, std::vector<Move>& moves) {
  std::string place = DiskPlace(set, number);
  std::string folder = DiskFolder(set.settings, number);
  bool exists;
  if (!IsFolder(folder, &exists)) {
    if (exists) RefuseFile(EXIT_UNREADABLE, folder, std::strerror(ENOTDIR));
    moves.push_back({place, folder});
    return;
  }
  std::vector<std::string> names;
  if (!ListFolder(place, &names)) RefuseSystemError(EXIT_UNREADABLE, place);
  for (const std::string& name : names) {
    std::string target = folder + "/" + name;
    if (IsFolder(target, &exists)) RefuseFile(EXIT_UNREADABLE, target, std::strerror(EISDIR));
    moves.push_back({place + "/" + name, target});
  }
}

// The volume files are flushed to disk here rather than as each is
// closed, so that a set refused part way costs no waiting for the disk.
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

}  // namespace

void PublishVolumeSet(const VolumeSet& set) {
  uint32_t disks = uint32_t(set.disks.size());
  for (uint32_t number = 1; number <= disks; ++number) {
    if (!FlushDisk(DiskPlace(set, number))) RefuseSystemError(EXIT_UNREADABLE, DiskFolder(set.settings, number));
  }
  if (!set.folderExisted) {
    MoveTemporaryFolderInto(set.settings.folder);
    return;
  }
  std::vector<Move> moves;
  for (uint32_t number = 1; number <= disks; ++number) PlanDisk(set, number, moves);
  HoldSignals();
  for (const Move& move : moves) {
    if (std::rename(move.from.c_str(), move.to.c_str()) != 0) RefuseSystemError(EXIT_UNREADABLE, move.to);
  }
  bool flushed = FlushFolder(set.settings.folder);
  for (uint32_t number = 1; number <= disks; ++number) flushed = FlushFolder(DiskFolder(set.settings, number)) && flushed;
  RemoveTemporaryOutput();   // the emptied disk folders
  ReleaseSignals();
  if (!flushed) RefuseSystemError(EXIT_UNREADABLE, set.settings.folder);
}
