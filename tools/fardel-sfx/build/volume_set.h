// A disk-spanned set, written as one folder per disk: DIR/disk1,
// DIR/disk2, ... Each folder holds the disk's volume file and a
// ".windows-label" file with the label the disk must carry ("PKBACK# 001").
//
// The self-extractor names every volume file after its own file with the
// extension ".EXE" or ".ZIP", the same name on each disk, and reads the
// disks strictly in order. With EXE volumes, volume 1 is the
// self-extractor itself (stub, trailer, then the ZIP data from ZipStart)
// and the later disks carry NAME.EXE files that continue the ZIP data.
// Without, disk 1 carries NAME.EXE with the stub and the trailer alone,
// and every disk, the first included, a NAME.ZIP volume read from its
// first byte. The stub and the trailer count against the first disk's
// capacity in both layouts.
//
// The disk folders are written into a temporary folder and moved into
// place only when the whole set is done (set_publish.h): as DIR itself
// when it does not exist yet, or else in place of the earlier set in DIR,
// whole or not at all.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/fardel-sfx/shared/set_layout.h"
#include "tools/fardel-sfx/build/build_output.h"
#include "tools/fardel-sfx/build/member_scan.h"
#include "tools/fardel-sfx/build/set_publish.h"
#include "tools/fardel-sfx/build/zip_target.h"

// The files in the disk folders an earlier build of the set left (DIR/disk1,
// DIR/disk2, ... as far as they go): those a new set may replace or remove.
std::vector<std::string> EarlierSetFiles(const VolumeSetSettings& settings);

// Leaves out of members the disk folders an earlier build of the set left
// (DIR/disk1, DIR/disk2, ... as far as they go) and everything in them:
// they are about to be overwritten.
void LeaveOutEarlierSet(std::vector<MemberSource>& members, const VolumeSetSettings& settings);

// Makes the temporary folder, the first disk's folder and label in it, and
// writes envelope (the stub
// and the trailer, their header still to be filled in) into NAME.EXE;
// the result writes the ZIP data into the first volume file. Refuses a
// capacity below the envelope's size (EXIT_USAGE).
ZipTarget StartVolumeSet(VolumeSet& set, const std::vector<uint8_t>& envelope);

// Closes the last volume file, writes the finished envelope over the
// start of NAME.EXE on the first disk and moves the set into place.
void FinishVolumeSet(ZipTarget& target, const std::vector<uint8_t>& envelope);
