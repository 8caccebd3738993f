// Where the ZIP writer puts its bytes: the one output file, or the volume
// files of a disk-spanned set (volume_set.h).
//
// Records (local headers with their encryption header, central directory
// entries, the end record) always lie whole in one volume file: the
// self-extractor reads each with single reads from the volume it has open
// and moves to the next volume only when a record's signature or fixed
// part comes up empty. Member data may run on from one volume to the next.
#pragma once

#include <stdint.h>

#include <vector>

#include "tools/fardel-sfx/build/build_output.h"

struct VolumeSet;

struct ZipTarget {
  BuildOutput* file;   // the file being written
  uint64_t room;       // bytes that still fit on its disk
  uint64_t fresh;      // the room it had before anything was written into it
  uint16_t disk;       // its volume index, counted from 0 as in ZIP records
  VolumeSet* set;      // null for a single file, which has no room limit
};

// Where a record went: the volume index and the offset in that volume's file.
struct ZipPlace {
  uint16_t disk;
  uint64_t offset;
};

// The whole archive in output, behind what output already holds.
ZipTarget SingleFileTarget(BuildOutput& output);

// Writes record whole into one volume, moving on to the next volume when
// it does not fit into the room left. Refuses (EXIT_USAGE) a record that
// does not fit even into an empty volume.
ZipPlace PlaceRecord(ZipTarget& target, const std::vector<uint8_t>& record);

// Moves on to the next volume when size bytes do not fit into the room
// left but would fit into an empty volume; records placed next then lie
// together on one disk.
void KeepTogether(ZipTarget& target, uint64_t size);

// Writes member data, moving on to further volumes as each one fills.
void PlaceData(ZipTarget& target, const std::vector<uint8_t>& data);

// The set's side of a target, which the set's writing (volume_set.cpp)
// defines: declared here so that the target, below the set, needs none of
// its header.

// The bytes each disk of set holds.
uint64_t VolumeCapacity(const VolumeSet& set);

// Closes the volume file being written and opens the next disk's, making
// its folder and label. Refuses a set of more than VOLUME_SET_MAX_DISKS
// disks (EXIT_UNSUPPORTED).
void StartNextVolume(ZipTarget& target);
