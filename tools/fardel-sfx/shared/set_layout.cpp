// The names of a spanned set's disks and labels, and what its marker
// tells (see set_layout.h).
#include "tools/fardel-sfx/shared/set_layout.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include "common/volume_names.h"

namespace {

constexpr int DISK_NUMBER_DIGITS = 3;

}  // namespace

// The width pads but never cuts: disk 7 ends in "007", while 1000 would take four digits and
// outgrow the 11 characters of a FAT label.
std::string DiskLabel(uint32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%0*u", DISK_NUMBER_DIGITS, number);
  return std::string(DISK_LABEL_PREFIX) + " " + digits;
}

std::string DiskFolder(const VolumeSetSettings& settings, uint32_t number) {
  return settings.folder + "/" + DISK_FOLDER_PREFIX + std::to_string(number);
}

std::string ReplacingMarkerPath(const std::string& folder) { return folder + "/" + SET_REPLACING_MARKER; }

std::string SetReplacementNote(const std::string& folder) {
  std::string marker = ReplacingMarkerPath(folder);
  // A symbolic link under the marker's name fails to open here, and any failed open counts as no
  // marker.
  int descriptor = open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return "";
  // The lock is only a probe: it fails at once while another process holds the marker exclusively,
  // which is read as a running build. Getting it means the marker was left behind, and closing the
  // descriptor drops it again.
  bool free = flock(descriptor, LOCK_SH | LOCK_NB) == 0;
  close(descriptor);
  if (!free) return folder + ": a build is replacing this set right now: its disks may come from two builds";
  return folder + ": a mixed set: a build was cut off while it replaced the disks (" + marker +
         " is left), so they may come from two builds; build the set again";
}
