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

#include "tools/fardel-sfx/shared/file_io.h"
#include "tools/fardel-sfx/build/member_scan.h"
#include "tools/fardel-sfx/build/zip_target.h"

struct VolumeSetSettings {
  std::string folder;   // DIR
  std::string stem;     // NAME, the volume files' name without the extension
  uint64_t capacity;    // bytes per disk
  bool exeVolumes;      // the volume files end in .EXE, not .ZIP
};

struct VolumeFile {
  std::string name;     // NAME.EXE or NAME.ZIP
  uint64_t size;
};

struct VolumeSet {
  VolumeSetSettings settings;
  std::string building;                        // the temporary folder the disk folders are made in
  bool folderExisted;                          // DIR was there before the build
  BuildOutput volume;                          // the volume file being written
  std::vector<std::vector<VolumeFile>> disks;  // the files written on each disk so far
};

// A disk's folder is this and the disk's number: DIR/disk1, DIR/disk2, ...
constexpr char DISK_FOLDER_PREFIX[] = "disk";

// The most disks a set may have: their labels must fit the 11 characters
// of a FAT volume label.
constexpr uint16_t VOLUME_SET_MAX_DISKS = 999;

// The label of disk number (counted from 1): "PKBACK#", a space, the
// number in three digits.
std::string DiskLabel(uint32_t number);

// The folder of disk number (counted from 1): DIR/diskN.
std::string DiskFolder(const VolumeSetSettings& settings, uint32_t number);

// Where disk number's folder is made while the set is being written:
// in the temporary folder.
std::string DiskPlace(const VolumeSet& set, uint32_t number);

// The files in the disk folders an earlier build of the set left (DIR/disk1,
// DIR/disk2, ... as far as they go): those a new set may replace or remove.
std::vector<std::string> EarlierSetFiles(const VolumeSetSettings& settings);

uint64_t VolumeCapacity(const VolumeSet& set);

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

// Closes the volume file being written and opens the next disk's, making
// its folder and label. Refuses a set of more than VOLUME_SET_MAX_DISKS
// disks (EXIT_UNSUPPORTED).
void StartNextVolume(ZipTarget& target);

// Closes the last volume file, writes the finished envelope over the
// start of NAME.EXE on the first disk and moves the set into place.
void FinishVolumeSet(ZipTarget& target, const std::vector<uint8_t>& envelope);
