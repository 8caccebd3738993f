// Moving a finished spanned set from the build's temporary folder into
// place (see volume_set.h): the new set replaces the earlier one whole, or
// the earlier one stays exactly as it was.
//
// When DIR did not exist, the temporary folder becomes DIR by one rename.
// When DIR exists, the new set has been written beside the earlier one,
// in a temporary folder inside DIR (the same file system). The earlier
// set is DIR/disk1, DIR/disk2, ... as far as they go, and its own files
// are each disk's label and volume files (NAME.EXE and NAME.ZIP, for the
// new set's NAME and the one of the earlier set's program on disk 1);
// anything else in a disk folder is left where it is. Each of the
// earlier set's own files is moved into the temporary folder and each new
// file into its place, every move a rename that can be undone; a disk the
// earlier set lacks is moved in whole. Any failure undoes the moves made,
// last first. Once all are made, the temporary folder is removed with
// the earlier set's files in it, and a disk folder beyond the new set's
// last only when it is then empty. So no disk of the earlier set survives
// a build that succeeds.
//
// Several folders cannot be swapped in one step: while the moves are
// made, DIR holds the marker file SET_REPLACING_MARKER, locked (flock) by
// the build. A marker that is there unlocked tells of a build killed (or
// a machine stopped) in the middle: the disks may come from two builds, a
// mixed set, which test, extract and info say (SetReplacementNote). Every
// catchable signal is held back from the first move to the last.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/fardel-sfx/shared/set_layout.h"
#include "tools/fardel-sfx/build/build_output.h"

// A set being written (volume_set.h), in the temporary folder until it is
// moved into place.
struct VolumeSet {
  VolumeSetSettings settings;
  std::string building;                        // the temporary folder the disk folders are made in
  bool folderExisted;                          // DIR was there before the build
  BuildOutput volume;                          // the volume file being written
  std::vector<std::vector<VolumeFile>> disks;  // the files written on each disk so far
};

// Where disk number's folder is made while the set is being written:
// in the temporary folder.
std::string DiskPlace(const VolumeSet& set, uint32_t number);

// Refuses (EXIT_UNREADABLE) an earlier set with a disk folder that is a
// symbolic link: the build never writes through a link it did not make.
void RefuseLinkedDiskFolders(const VolumeSetSettings& settings);

void PublishVolumeSet(const VolumeSet& set);
