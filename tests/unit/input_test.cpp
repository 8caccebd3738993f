// Archive input: member data in 2048-byte blocks bounded by the member's
// compressed size, names, read errors with their codes, disk labels of a
// spanned set, the disk prompts of a volume switch and its file names,
// and member data that runs on from one volume to the next.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"
#include "platform/posix/posix_hooks.h"
#include "support/host_fixture.h"
#include "support/inflate_support.h"
#include "support/unzip_support.h"

namespace {

// The recorded box text is this sentence plus a code, so the tests append " <1>" for a name cut
// short and " <2>" for member data cut short.
const std::string ReadErrorText =
    "Error reading C:\\SETUP.EXE.  Possible cause: bad disk or file transfer error.";
const std::string HeaderCorrupt =
    "Fardel Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";

// The i / 251 term keeps the bytes from repeating every 256 positions. Without it, offsets 0 and
// 2048 would hold the same byte, as 2048 * 7 is a multiple of 256; with it they differ by 8, so a
// block read twice or out of order fails the comparison.
std::vector<uint8_t> Numbered(size_t size, uint32_t salt) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + salt + i / 251);
  return bytes;
}

// Drive C: is a folder holding the program's file; ArchivePath names it.
struct Disk {
  std::string folder;
  // The label is a file in the drive's folder, so writing it again while a test runs is how a disk
  // is exchanged.
  void Label(const std::string& label) const { WriteFile(folder + "/.windows-label", label + "\n"); }
  void File(const std::string& name, const std::vector<uint8_t>& bytes) const { WriteFile(folder + "/" + name, bytes); }
};

// Sets the path but neither creates nor opens the program's file. Tests that need one write it
// themselves, and the missing-file test relies on the folder starting without it.
Disk MountDisk(const char* archivePath) {
  PrepareInflaterState(false);
  Disk disk{MakeTempFolder()};
  PosixMapDrive('C', disk.folder.c_str());
  CopyText(ArchivePath, archivePath, FOLDER_CAPACITY);
  return disk;
}

// Runs body under a recovery point; the unwinding code, or 0.
template <typename Body>
int Guarded(Body body) {
  RecoveryContext context;
  // When body unwinds, control comes back to this point with the unwinding code in place of
  // RUN_COMPLETED, so body is not run a second time.
  int code = ESTABLISH_RECOVERY_POINT(context);
  if (code == RUN_COMPLETED) body();
  // Reached on both paths, whether body returned or unwound, so no recovery point outlives its
  // context on this stack frame.
  LeaveRecoveryPoint(&context);
  return code;
}

// The file must be written before OpenArchive, which unwinds if it is missing. The compressed size
// is given apart from the file's length, so a test can let the member end before, at or after the
// end of the file.
void OpenMember(const Disk& disk, const std::vector<uint8_t>& file, uint32_t compressedSize) {
  disk.File("SETUP.EXE", file);
  OpenArchive();
  CurrentLocalHeader.CompressedSize = compressedSize;
  // With nothing buffered, the first NextByte has to refill from the file instead of using bytes
  // left by earlier input.
  InputAvailable = 0;
}

TEST(ArchiveInput, MemberIsReadInBlocksOfAtMost2048) {
  Disk disk = MountDisk("C:\\SETUP.EXE");
  std::vector<uint8_t> data = Numbered(5000, 1);
  OpenMember(disk, data, 5000);
  std::vector<int> blocks;
  std::vector<uint8_t> read;
  // Each refill replaces the block before it, so the bytes are copied out through InputCursor
  // before the next call. A return of 0 ends the loop.
  for (int got; (got = RefillInput()) != 0;) {
    blocks.push_back(got);
    EXPECT_EQ(InputAvailable, got);
    read.insert(read.end(), InputCursor, InputCursor + got);
  }
  // 5000 bytes are two full blocks of 2048 and a rest of 904.
  EXPECT_EQ(blocks, (std::vector<int>{2048, 2048, 904}));
  EXPECT_EQ(read, data);
  // Each refill takes what it read off CompressedSize, which is how the end of the member is
  // known.
  EXPECT_EQ(CurrentLocalHeader.CompressedSize, 0u);
  EXPECT_EQ(InputAvailable, 0);
}

// The file has 900 bytes beyond the member's 2100. The second refill may therefore ask for only 52
// bytes (2100 - 2048), although the file could fill the whole block.
TEST(ArchiveInput, NextByteStopsAtTheMemberEndWithoutReadingOn) {
  Disk disk = MountDisk("C:\\SETUP.EXE");
  std::vector<uint8_t> file = Numbered(3000, 2);
  OpenMember(disk, file, 2100);
  std::vector<uint8_t> read;
  uint16_t slot;
  while (NextByte(&slot) == 8) read.push_back(static_cast<uint8_t>(slot));
  EXPECT_EQ(read, std::vector<uint8_t>(file.begin(), file.begin() + 2100));
  // A seek by 0 from the current place reports the file position, which shows that nothing past
  // the member was consumed.
  EXPECT_EQ(PlatformSeek(ArchiveFile, 0, SEEK_FROM_CURRENT), 2100);
}

TEST(ArchiveInput, MemberWithoutDataReadsNothing) {
  Disk disk = MountDisk("C:\\SETUP.EXE");
  OpenMember(disk, Numbered(100, 3), 0);
  uint16_t slot = 0x1234;
  EXPECT_EQ(NextByte(&slot), 0);
  // At the end of the data the caller's slot keeps its old value, so callers must go by the return
  // value and not by the slot.
  EXPECT_EQ(slot, 0x1234);
  EXPECT_EQ(InputAvailable, 0);
  EXPECT_EQ(PlatformSeek(ArchiveFile, 0, SEEK_FROM_CURRENT), 0);
}

// The file ends after 100 of the 200 bytes promised. This test does not mark the archive as
// spanned, so there is no next volume to turn to and the shortage is an error.
TEST(ArchiveInput, ShortMemberDataIsReadErrorTwo) {
  Disk disk = MountDisk("C:\\SETUP.EXE");
  OpenMember(disk, Numbered(100, 4), 200);
  EXPECT_EQ(Guarded([] { RefillInput(); }), UNWIND_FAILED);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text, ReadErrorText + " <2>");
  EXPECT_EQ(RecordedBoxes[0].caption, "Fardel Self-Extractor");
  EXPECT_EQ(RecordedBoxes[0].type, 0x10u);
}

TEST(ArchiveInput, EntryNamesAreTerminatedAndShortNamesAreReadErrorOne) {
  Disk disk = MountDisk("C:\\SETUP.EXE");
  OpenMember(disk, Bytes("readme.txtXY"), 0);
  char name[16];
  // The filler makes sure the terminator found after the name was written by ReadEntryName and was
  // not there already.
  memset(name, '#', sizeof(name));
  ReadEntryName(10, name);
  EXPECT_STREQ(name, "readme.txt");
  // The first name used 10 of the file's 12 bytes, so only "XY" is left for a name of 5.
  EXPECT_EQ(Guarded([&] { ReadEntryName(5, name); }), UNWIND_FAILED);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text, ReadErrorText + " <1>");
}

TEST(ArchiveInput, MissingProgramFileIsAHeaderCorruptError) {
  MountDisk("C:\\MISSING.EXE");
  EXPECT_EQ(Guarded([] { OpenArchive(); }), UNWIND_FAILED);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text, HeaderCorrupt);
}

struct LabelCase {
  const char* name;
  const char* label;   // null: the drive has no disk
  // 0xFFFF stands for a label that is not a volume label, or no disk at all. It differs from 0,
  // which a proper prefix without digits gives.
  uint16_t number;
};

// Printed as its name (test names and CTest's list stay short and stable).
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

// The prefix must match in case and be followed by a space or full stop before digits count. The
// number is kept in 16 bits, so 65537 comes out as 65537 - 65536 = 1.
const LabelCase LabelCases[] = {
    {"SpaceThenNumber", "PKBACK# 001", 1},
    {"FullStopThenNumber", "PKBACK#.007", 7},
    {"NonDigitsSkipped", "PKBACK# A3", 3},
    {"DigitsEndAtTheFirstNonDigit", "PKBACK# 12x4", 12},
    {"NoDigitsAfterTheSpace", "PKBACK# ", 0},
    {"NumberWithoutSeparator", "PKBACK#001", 0xFFFF},
    {"LowerCase", "pkback# 001", 0xFFFF},
    {"ForeignLabel", "BACKUP 001", 0xFFFF},
    {"SixteenBitNumber", "PKBACK# 65537", 1},
    {"NoDisk", nullptr, 0xFFFF},
};

class VolumeLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(VolumeLabel, ReadsAsItsNumber) {
  Disk disk = MountDisk("C:\\SETUP.EXE");
  if (GetParam().label != nullptr) {
    disk.Label(GetParam().label);
    EXPECT_EQ(ReadVolumeNumber("C:"), GetParam().number);
  } else {
    // MountDisk maps C: alone, which leaves D: as the drive without a disk.
    EXPECT_EQ(ReadVolumeNumber("D:"), GetParam().number);
  }
}

INSTANTIATE_TEST_SUITE_P(Labels, VolumeLabel, ::testing::ValuesIn(LabelCases),
                         [](const ::testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

// The user at the drive: each box is recorded and answered from a script
// entry that may first change the disk (its label and its volume file).
struct DiskChange {
  int answer;
  const char* label;              // null: leave the disk as it is
  std::vector<uint8_t> contents;  // of the volume file after the change
};
// Points at the running test's own Disk, so each test that installs UserAtTheDrive sets it,
// together with Script and VolumeFile, before any box can appear.
const Disk* Drive = nullptr;
std::vector<DiskChange> Script;
std::string VolumeFile = "SETUP.EXE";

int UserAtTheDrive(WindowHandle, const char* text, const char* caption, uint32_t type) {
  RecordedBoxes.push_back({text, caption, type});
  // A box beyond the script is still recorded first, so it shows up in the tests' count of boxes.
  if (Script.empty()) return 0;
  // Copied, because erasing the entry would leave a reference to it dangling.
  DiskChange change = Script.front();
  Script.erase(Script.begin());
  if (change.label != nullptr) {
    Drive->Label(change.label);
    Drive->File(VolumeFile, change.contents);
  }
  return change.answer;
}

struct SwitchCase {
  const char* name;
  const char* archivePath;
  bool exeVolumes;
  const char* volumeFile;
  const char* firstLabel;
  // 0 asks for the last disk of the set, whose number is not known beforehand.
  uint16_t wanted;
  std::vector<DiskChange> script;
  int unwound;
  // The number last accepted from a label, also when the switch then fails: cancelling with disk 1
  // in the drive leaves 1. An unreadable label leaves the 0 set by the test, unless the user
  // ignores it, and then the wanted number is taken.
  uint16_t currentVolume;
  std::vector<std::pair<std::string, uint32_t>> boxes;
};

const std::vector<uint8_t> VolumeBytes = {'v', 'o', 'l', 'u', 'm', 'e'};

const char* BadLabelText = "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk number %d.";

std::string Formatted(const char* format, int number) {
  char text[200];
  snprintf(text, sizeof(text), format, number);
  return text;
}

// Volumes that are not EXE files take the archive's path with everything after the last full stop
// replaced by ZIP, or .ZIP appended if there is none. A readable but wrong number and an
// unreadable label lead to different boxes with different sets of answers.
const SwitchCase SwitchCases[] = {
    {"RightDiskExeVolume", "C:\\SETUP.EXE", true, "SETUP.EXE", "PKBACK# 002", 2, {}, 0, 2, {}},
    {"ZipVolumeName", "C:\\SETUP.EXE", false, "SETUP.ZIP", "PKBACK# 001", 1, {}, 0, 1, {}},
    {"LastFullStopOnly", "C:\\MY.SET\\SETUP.EXE", false, "MY.SET\\SETUP.ZIP", "PKBACK# 001", 1, {}, 0, 1, {}},
    {"PathWithoutFullStop", "C:\\SETUP", false, "SETUP.ZIP", "PKBACK# 001", 1, {}, 0, 1, {}},
    {"WrongDiskThenRight", "C:\\SETUP.EXE", true, "SETUP.EXE", "PKBACK# 001", 2,
     {{ANSWER_OK, "PKBACK# 002", VolumeBytes}}, 0, 2, {{"Please insert disk 2 in drive C:.", 0x01}}},
    {"WrongDiskCancelled", "C:\\SETUP.EXE", true, "SETUP.EXE", "PKBACK# 001", 2,
     {{ANSWER_CANCEL, nullptr, {}}}, UNWIND_FAILED, 1, {{"Please insert disk 2 in drive C:.", 0x01}}},
    {"LastDiskPrompt", "C:\\SETUP.EXE", true, "SETUP.EXE", "PKBACK# 003", 0,
     {{ANSWER_CANCEL, nullptr, {}}}, UNWIND_FAILED, 3, {{"Please insert last disk of set in drive C:.", 0x01}}},
    {"BadLabelIgnored", "C:\\SETUP.EXE", true, "SETUP.EXE", "BACKUP", 3,
     {{ANSWER_IGNORE, nullptr, {}}}, 0, 3, {{Formatted(BadLabelText, 3), 0x22}}},
    {"BadLabelRetried", "C:\\SETUP.EXE", true, "SETUP.EXE", "BACKUP", 3,
     {{ANSWER_RETRY, "PKBACK# 003", VolumeBytes}}, 0, 3, {{Formatted(BadLabelText, 3), 0x22}}},
    {"BadLabelAborted", "C:\\SETUP.EXE", true, "SETUP.EXE", "BACKUP", 3,
     {{ANSWER_ABORT, nullptr, {}}}, UNWIND_FAILED, 0, {{Formatted(BadLabelText, 3), 0x22}}},
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class VolumeSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(VolumeSwitch, PromptsAndOpensTheVolumeFile) {
  const SwitchCase& c = GetParam();
  Disk disk = MountDisk(c.archivePath);
  std::filesystem::create_directories(disk.folder + "/MY.SET");
  Drive = &disk;
  VolumeFile = c.volumeFile;
  // The cases write the name with the archive path's backslashes, but the file is created through
  // the host's folder, which needs forward slashes.
  std::replace(VolumeFile.begin(), VolumeFile.end(), '\\', '/');
  disk.Label(c.firstLabel);
  disk.File(VolumeFile, VolumeBytes);
  Script = c.script;
  PosixSetMessageBoxHandler(UserAtTheDrive);
  CurrentVolume = 0;
  ArchiveFile = PlatformOpenRead("C:\\SETUP.EXE");   // a file left open by a walk
  EXPECT_EQ(Guarded([&] { SwitchVolume(c.wanted, c.exeVolumes); }), c.unwound);
  EXPECT_EQ(CurrentVolume, c.currentVolume);
  ASSERT_EQ(RecordedBoxes.size(), c.boxes.size());
  for (size_t i = 0; i < c.boxes.size(); ++i) {
    EXPECT_EQ(RecordedBoxes[i].text, c.boxes[i].first);
    EXPECT_EQ(RecordedBoxes[i].type, c.boxes[i].second);
  }
  if (c.unwound == 0) {
    char first[6] = {};
    // Reading the volume's first six bytes shows that the new file is open and positioned at its
    // start.
    EXPECT_EQ(PlatformRead(ArchiveFile, first, 6), 6);
    EXPECT_EQ(std::string(first, 6), "volume");
  } else {
    // After a failed switch the handle is cleared, so later code cannot mistake the earlier
    // volume's file for an open one.
    EXPECT_EQ(ArchiveFile, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, VolumeSwitch, ::testing::ValuesIn(SwitchCases),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

TEST(SpannedInput, MemberDataRunsOnIntoTheNextVolume) {
  Disk disk = MountDisk("C:\\SETUP.EXE");
  Drive = &disk;
  VolumeFile = "SETUP.EXE";
  std::vector<uint8_t> data = Numbered(3000, 5);
  disk.Label("PKBACK# 001");
  // The first volume holds 1000 of the member's 3000 bytes; the script's disk change puts the
  // other 2000 under the same file name.
  OpenMember(disk, std::vector<uint8_t>(data.begin(), data.begin() + 1000), 3000);
  // Being marked as spanned turns the end of the file into a volume switch instead of read error
  // two.
  SpannedArchive = 1;
  ExeVolumes = 1;
  CurrentVolume = 1;
  Script = {{ANSWER_OK, "PKBACK# 002", std::vector<uint8_t>(data.begin() + 1000, data.end())}};
  PosixSetMessageBoxHandler(UserAtTheDrive);

  // A short read that still got something is returned as it is. The disk is asked for only by the
  // next call, which finds no bytes left in this volume.
  EXPECT_EQ(RefillInput(), 1000);   // what the first volume had
  std::vector<uint8_t> read(InputCursor, InputCursor + 1000);
  EXPECT_EQ(RefillInput(), 2000);   // the rest, from the start of volume 2
  read.insert(read.end(), InputCursor, InputCursor + 2000);
  EXPECT_EQ(read, data);
  EXPECT_EQ(CurrentVolume, 2);
  // The compressed size is used up by now, so this call must not ask for a third disk; the single
  // recorded box confirms it.
  EXPECT_EQ(RefillInput(), 0);
  ASSERT_EQ(RecordedBoxes.size(), 1u);
  EXPECT_EQ(RecordedBoxes[0].text, "Please insert disk 2 in drive C:.");
}

// Both volumes are empty. After one switch without data the input reports its end instead of
// prompting again or unwinding, and the 500 bytes still owed stay in CompressedSize.
TEST(SpannedInput, EmptyNextVolumeEndsTheMemberData) {
  Disk disk = MountDisk("C:\\SETUP.EXE");
  Drive = &disk;
  VolumeFile = "SETUP.EXE";
  disk.Label("PKBACK# 001");
  OpenMember(disk, {}, 500);
  SpannedArchive = 1;
  ExeVolumes = 1;
  CurrentVolume = 1;
  Script = {{ANSWER_OK, "PKBACK# 002", {}}};
  PosixSetMessageBoxHandler(UserAtTheDrive);
  uint16_t slot;
  EXPECT_EQ(NextByte(&slot), 0);
  EXPECT_EQ(CurrentVolume, 2);
  EXPECT_EQ(CurrentLocalHeader.CompressedSize, 500u);
}

}  // namespace
