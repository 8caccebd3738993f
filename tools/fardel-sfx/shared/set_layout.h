// How a disk-spanned set lies on the host, for every command that meets
// one: DIR/disk1, DIR/disk2, ..., each with its volume file and a
// ".windows-label" file with the label the disk must carry ("PKBACK#
// 001"), and the marker a build leaves in DIR while it replaces a set.
// The build writes such a set (build/volume_set.h) and moves it into
// place (build/set_publish.h); extract, test and info read it
// (unpack/spanned_input.h, unpack/set_listing.h).
#pragma once

#include <stdint.h>

#include <string>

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

// The marker of a set being replaced, in DIR (see build/set_publish.h).
constexpr char SET_REPLACING_MARKER[] = ".fardel-sfx-replacing";

// DIR/SET_REPLACING_MARKER for the set folder DIR.
std::string ReplacingMarkerPath(const std::string& folder);

// The note for a set folder whose marker says it is mixed (or is being
// replaced right now); empty for any other.
std::string SetReplacementNote(const std::string& folder);
