// Writing the volume files and disk folders of a spanned set (see
// volume_set.h). Everything is made inside the build's temporary folder,
// so that a refusal part way through leaves no half-written set behind.
#include "tools/fardel-sfx/build/volume_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "common/volume_names.h"
#include "common/zip_format.h"
#include "tools/fardel-sfx/shared/file_system.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/temporary_output.h"

namespace {

// Where the host's disk stand-ins keep the label, first line.
const char LABEL_FILE_NAME[] = ".windows-label";

// Writes a spanned set disk by disk inside a temporary folder, then hands it over to be moved into
// place. StartVolumeSet opens the first disk and gives a ZipTarget, StartNextVolume moves that
// target to the next disk when called, and FinishVolumeSet closes the last volume, fills in the
// envelope and publishes. One volume is open at a time, in set.volume, and set.disks lists the
// finished files of each disk. The functions for an earlier set find its disk folders by counting
// up from disk 1 until one is missing.
void WriteLabelFile(const VolumeSet& set, uint32_t number) {
  std::string name = std::string("/") + LABEL_FILE_NAME;
  BuildOutput label = CreateOutputFile(DiskPlace(set, number) + name, DiskFolder(set.settings, number) + name);
  std::string line = DiskLabel(number) + "\n";
  WriteOutput(label, reinterpret_cast<const uint8_t*>(line.data()), line.size());
  CloseOutputFile(label);
}

// Makes disk number's folder with its label and opens the file name there.
void OpenOnDisk(VolumeSet& set, uint32_t number, const char* extension) {
  // With ZIP volumes disk 1 is opened twice, for NAME.EXE and then NAME.ZIP; the second time its
  // folder and label are there already.
  if (set.disks.size() < number) {
    if (::mkdir(DiskPlace(set, number).c_str(), 0777) != 0) {
      Refuse(EXIT_UNREADABLE, "cannot create " + DiskFolder(set.settings, number));
    }
    WriteLabelFile(set, number);
    set.disks.resize(number);
  }
  std::string name = "/" + set.settings.stem + extension;
  set.volume = CreateOutputFile(DiskPlace(set, number) + name, DiskFolder(set.settings, number) + name);
}

const char* VolumeExtension(const VolumeSet& set) {
  return set.settings.exeVolumes ? VOLUME_EXE_EXTENSION : VOLUME_ZIP_EXTENSION;
}

// Closes the volume file and notes it in the list of the last disk.
void CloseVolume(VolumeSet& set) {
  // Must run before OpenOnDisk replaces set.volume and, for a new disk, adds the entry that back()
  // would then find.
  size_t slash = set.volume.path.rfind('/');
  set.disks.back().push_back(VolumeFile{set.volume.path.substr(slash + 1), set.volume.position});
  CloseOutputFile(set.volume);
}

}  // namespace

uint64_t VolumeCapacity(const VolumeSet& set) { return set.settings.capacity; }

namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

// Compares by device and inode, so that a folder reached by another path or through a link is
// still recognised.
bool IdentityOf(const std::string& path, FileIdentity* identity) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  *identity = FileIdentity{info.st_dev, info.st_ino};
  return true;
}

}  // namespace

void LeaveOutEarlierSet(std::vector<MemberSource>& members, const VolumeSetSettings& settings) {
  std::vector<FileIdentity> disks;
  FileIdentity disk;
  // Ends at the first number without a folder: with disk1, disk2 and disk4 present, disk4 is not
  // counted as part of the set.
  for (uint32_t number = 1; number <= VOLUME_SET_MAX_DISKS && IdentityOf(DiskFolder(settings, number), &disk); ++number) {
    disks.push_back(disk);
  }
  auto inEarlierSet = [&](const MemberSource& member) {
    FileIdentity identity;
    // A folder is judged by itself, a file by the folder it lies in.
    std::string folder = member.directory ? member.path : FolderOf(member.path);
    return IdentityOf(folder, &identity) &&
           std::find(disks.begin(), disks.end(), identity) != disks.end();
  };
  members.erase(std::remove_if(members.begin(), members.end(), inEarlierSet), members.end());
}

std::vector<std::string> EarlierSetFiles(const VolumeSetSettings& settings) {
  std::vector<std::string> files;
  std::vector<std::string> names;
  for (uint32_t number = 1; number <= VOLUME_SET_MAX_DISKS; ++number) {
    std::string folder = DiskFolder(settings, number);
    if (!ListFolder(folder, &names)) break;
    for (const std::string& name : names) files.push_back(folder + "/" + name);
  }
  return files;
}

ZipTarget StartVolumeSet(VolumeSet& set, const std::vector<uint8_t>& envelope) {
  // Equal sizes are refused as well, so at least one byte of room is left on the first disk.
  if (envelope.size() >= set.settings.capacity) {
    Refuse(EXIT_USAGE, "--volumes " + std::to_string(set.settings.capacity) +
                           " is too small: the stub and the trailer alone take " + std::to_string(envelope.size()) +
                           " bytes");
  }
  const std::string& folder = set.settings.folder;
  struct stat info;
  set.folderExisted = ::stat(folder.c_str(), &info) == 0;
  if (set.folderExisted && !S_ISDIR(info.st_mode)) Refuse(EXIT_UNREADABLE, "cannot create " + folder);
  if (set.folderExisted) RefuseLinkedDiskFolders(set.settings);
  // Inside the output folder when there is one, otherwise in its parent, close to where the set
  // will be moved.
  set.building = CreateTemporaryFolder(set.folderExisted ? folder : FolderOf(folder), folder);
  OpenOnDisk(set, 1, VOLUME_EXE_EXTENSION);
  WriteOutput(set.volume, envelope);
  // NAME.EXE is complete with the envelope alone here, and the ZIP data starts in a file of its
  // own on the same disk.
  if (!set.settings.exeVolumes) {
    CloseVolume(set);
    OpenOnDisk(set, 1, VOLUME_ZIP_EXTENSION);
  }
  // Subtracted in both layouts, because the envelope lies on disk 1 either way: a capacity of
  // 1000000 with an envelope of 60000 leaves 940000.
  uint64_t room = set.settings.capacity - envelope.size();
  // The target points into set, so set must stay where it is and outlive the target.
  return ZipTarget{&set.volume, room, room, 0, &set};
}

void StartNextVolume(ZipTarget& target) {
  VolumeSet& set = *target.set;
  // target.disk counts from 0 and the folders from 1, so disk + 1 is the number of disks in use;
  // the check comes before anything is closed or made.
  if (target.disk + 1 >= VOLUME_SET_MAX_DISKS) {
    Refuse(EXIT_UNSUPPORTED, "the set would need more than " + std::to_string(VOLUME_SET_MAX_DISKS) + " disks of " +
                                 std::to_string(set.settings.capacity) + " bytes");
  }
  CloseVolume(set);
  target.disk += 1;
  OpenOnDisk(set, target.disk + 1u, VolumeExtension(set));
  target.room = target.fresh = set.settings.capacity;
}

void FinishVolumeSet(ZipTarget& target, const std::vector<uint8_t>& envelope) {
  VolumeSet& set = *target.set;
  CloseVolume(set);
  std::string name = "/" + set.settings.stem + VOLUME_EXE_EXTENSION;
  // Mode "r+b" keeps what is in the file, as "wb" would empty it and lose the ZIP data that
  // follows the envelope in EXE volumes.
  BuildOutput exe{DiskFolder(set.settings, 1) + name, std::fopen((DiskPlace(set, 1) + name).c_str(), "r+b"), 0,
                  DiskPlace(set, 1) + name, false};
  if (exe.file == nullptr) RefuseSystemError(EXIT_UNREADABLE, exe.path);
  RewriteOutputStart(exe, envelope);
  CloseOutputFile(exe);
  // Comes last, once every volume is closed and the first disk holds the finished envelope.
  PublishVolumeSet(set);
}
