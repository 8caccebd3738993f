// The disks of a spanned set and its joined volume files (see
// set_listing.h). The joined file is a C stream with reads and seeks of
// its own, so the bounded reads and the record walk of info take it as
// they take any file.
#include "tools/fardel-sfx/unpack/set_listing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

struct JoinedVolumes {
  std::vector<std::string> paths;
  std::vector<uint64_t> ends;   // where each volume ends in the joined file
  uint64_t position = 0;
  std::FILE* open = nullptr;    // the volume file read last
  size_t openIndex = 0;
};

bool SizeOf(const std::string& path, uint64_t* size) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = uint64_t(info.st_size);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The volume holding position, open and positioned there; null past the end.
std::FILE* VolumeAt(JoinedVolumes& joined, size_t* available) {
  size_t index = size_t(std::upper_bound(joined.ends.begin(), joined.ends.end(), joined.position) - joined.ends.begin());
  if (index == joined.ends.size()) return nullptr;
  if (joined.open == nullptr || joined.openIndex != index) {
    if (joined.open != nullptr) std::fclose(joined.open);
    joined.open = std::fopen(joined.paths[index].c_str(), "rb");
    joined.openIndex = index;
    if (joined.open == nullptr) return nullptr;
  }
  uint64_t start = index == 0 ? 0 : joined.ends[index - 1];
  if (::fseeko(joined.open, off_t(joined.position - start), SEEK_SET) != 0) return nullptr;
  *available = size_t(std::min<uint64_t>(joined.ends[index] - joined.position, SIZE_MAX));
  return joined.open;
}

ssize_t ReadJoined(void* cookie, char* buffer, size_t size) {
  JoinedVolumes& joined = *static_cast<JoinedVolumes*>(cookie);
  size_t done = 0;
  while (done < size) {
    size_t available = 0;
    std::FILE* volume = VolumeAt(joined, &available);
    if (volume == nullptr) break;
    size_t got = std::fread(buffer + done, 1, std::min(size - done, available), volume);
    if (got == 0) return done == 0 ? -1 : ssize_t(done);
    done += got;
    joined.position += got;
  }
  return ssize_t(done);
}

int SeekJoined(void* cookie, off64_t* offset, int whence) {
  JoinedVolumes& joined = *static_cast<JoinedVolumes*>(cookie);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(joined.position) : int64_t(joined.ends.back());
  if (base + *offset < 0) return -1;
  joined.position = uint64_t(base + *offset);
  *offset = off64_t(joined.position);
  return 0;
}

int CloseJoined(void* cookie) {
  JoinedVolumes* joined = static_cast<JoinedVolumes*>(cookie);
  if (joined->open != nullptr) std::fclose(joined->open);
  delete joined;
  return 0;
}

}  // namespace

std::vector<SetDisk> ListSetDisks(const SpannedSet& set) {
  std::vector<SetDisk> disks;
  for (uint32_t number = 1; number <= VOLUME_SET_MAX_DISKS && IsFolder(SetDiskFolder(set, number)); ++number) {
    PutDiskInDrive(set, number);
    SetDisk disk{SetDiskFolder(set, number), LabelInDrive(), LabelProblemInDrive(), {}};
    for (bool exe : {true, false}) {
      std::string path = SetVolumeFile(set, number, exe);
      uint64_t size;
      if (SizeOf(path, &size)) disk.files.push_back(VolumeFile{path.substr(path.rfind('/') + 1), size});
    }
    disks.push_back(disk);
  }
  return disks;
}

bool OpenJoinedVolumes(const SpannedSet& set, bool exeVolumes, BoundedFile* joined, uint32_t* disks) {
  JoinedVolumes* volumes = new JoinedVolumes;
  uint64_t size = 0;
  for (uint32_t number = 1; number <= VOLUME_SET_MAX_DISKS; ++number) {
    std::string path = SetVolumeFile(set, number, exeVolumes);
    uint64_t volumeSize;
    if (!SizeOf(path, &volumeSize)) break;
    volumes->paths.push_back(path);
    size += volumeSize;
    volumes->ends.push_back(size);
  }
  *disks = uint32_t(volumes->paths.size());
  if (volumes->paths.empty()) {
    delete volumes;
    return false;
  }
  std::string path = volumes->paths.front();
  if (volumes->paths.size() > 1) path += " to " + volumes->paths.back();
  cookie_io_functions_t functions = {ReadJoined, nullptr, SeekJoined, CloseJoined};
  *joined = BoundedFile{path, fopencookie(volumes, "rb", functions), size};
  return joined->file != nullptr;
}
