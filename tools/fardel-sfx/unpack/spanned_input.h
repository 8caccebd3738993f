// A disk-spanned set read on the host, given as its folder of disks:
// DIR/disk1, DIR/disk2, ... as "build --volumes" writes them, each with
// its volume file and its label in ".windows-label".
//
// extract and test run the program's own volume logic over it: drive A:
// stands for the drive the set is read from, the program's path is
// A:\NAME.EXE, and the program's prompt for disk N is answered by putting
// DIR/diskN into the drive, so that its label checks and volume switches
// run as on Windows. A disk the set lacks, or one whose label is not the
// disk asked for, ends the run with the program's own message, followed by
// a line that names the disk's folder.
#pragma once

#include <stdint.h>

#include <string>

#include "tools/fardel-sfx/unpack/console_boxes.h"

struct SpannedSet {
  std::string folder;        // DIR, without a trailing "/"
  std::string programName;   // NAME.EXE, the one .EXE file on disk 1
};

// False when path is not a folder. A folder must be a set (DIR/disk1 with
// one .EXE file in it); anything else is refused with EXIT_BAD_STUB.
bool FindSpannedSet(const std::string& path, SpannedSet* set);

// DIR for a file that lies in a disk folder DIR/diskN; empty for any
// other file.
std::string SetFolderOfVolume(const std::string& file);

// DIR/disk1/NAME.EXE: the set's program on the host.
std::string SetProgramFile(const SpannedSet& set);

// The volume file of disk number: DIR/diskN/NAME.EXE, or NAME.ZIP when
// the volumes are not programs.
std::string SetVolumeFile(const SpannedSet& set, uint32_t number, bool exeVolumes);

// The folder of disk number: DIR/diskN.
std::string SetDiskFolder(const SpannedSet& set, uint32_t number);

// The label of the disk in the set's drive, as the program reads it; empty
// when it has none.
std::string LabelInDrive();

// Why the label of the disk in the set's drive cannot be read, as
// "DIR/diskN/.windows-label: not a regular file"; empty when it can be,
// or the disk has none. A label file that is not a regular file (a FIFO,
// a device, a folder, a symbolic link) is not read at all.
std::string LabelProblemInDrive();

// Puts the folder of disk number into the set's drive (or leaves the drive
// empty when the set has no such folder).
void PutDiskInDrive(const SpannedSet& set, uint32_t number);

// Puts disk 1 into the set's drive and gives the program's own path for
// the set, A:\NAME.EXE. From then on AnswerDiskPrompt answers the run's
// disk prompts for this set; with noteDisks, each disk put into the drive
// is named on stdout ("disk 2: DIR/disk2").
std::string MountSpannedSet(const SpannedSet& set, bool noteDisks);

// True, with the answer, when the box is one of the program's disk
// prompts (by its message number and buttons): "Please insert disk N" (OK, with DIR/diskN put in the drive;
// Cancel when that disk was in the drive already and carries another
// label) or "The disk in the drive appears to be missing or has an
// incorrect label" (Abort). A refusal is printed with its note first.
bool AnswerDiskPrompt(const ProgramBox& box, int* answer);
