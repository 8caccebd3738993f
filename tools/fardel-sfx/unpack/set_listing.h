// What info shows of a spanned set given as its folder of disks: each
// disk's folder, label and volume files, and the set's ZIP data read as
// one file, the volume files one after the other.
//
// Read so, a set as the builder writes it is exactly what the program
// reads from its disks: a record that does not fit into the rest of a disk
// begins on the next one, and member data runs on from the end of one
// volume file to the start of the next, so nothing lies between them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/fardel-sfx/shared/bounded_file.h"
#include "tools/fardel-sfx/unpack/spanned_input.h"
#include "tools/fardel-sfx/shared/set_layout.h"

struct SetDisk {
  std::string folder;              // DIR/diskN
  std::string label;               // as the program reads it; empty when the disk has none
  std::string labelProblem;        // why its label cannot be read (LabelProblemInDrive); empty when it can
  std::vector<VolumeFile> files;   // the set's files on it (NAME.EXE, NAME.ZIP) with their sizes
};

// Disk 1, 2, ... as far as their folders go.
std::vector<SetDisk> ListSetDisks(const SpannedSet& set);

// The volume files of disks 1, 2, ... as far as they go (NAME.EXE when the
// volumes are programs, else NAME.ZIP), read as one file; its path names
// the first and the last; disks gets their number. False when disk 1 has
// no volume file.
bool OpenJoinedVolumes(const SpannedSet& set, bool exeVolumes, BoundedFile* joined, uint32_t* disks);
