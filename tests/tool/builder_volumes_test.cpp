// Disk-spanned sets written by fardel-sfx build --volumes: the folders,
// volume files and labels of both layouts, the records kept whole on one
// volume, and the whole set unpacked by the program's own start-up and
// unpacking code with the disks swapped in drive A: as the prompts ask.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "archive/archive_state.h"
#include "common/process_state.h"
#include "common/zip_format.h"
#include "platform/posix/posix_hooks.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

// The same size as --volumes 4k, in bytes.
constexpr uint32_t DISK = 4096;
// The fake stub and an empty trailer (five zero bytes).
constexpr uint32_t ENVELOPE = FAKE_STUB_SIZE + 5;

// Set by BuildSet and read by Disk and UnpackFromDriveA, so these refer to the latest set built. A
// test that builds two sets this way must finish with the first before it builds the second.
std::string SetFolder;   // the folder holding disk1, disk2, ...

// Disks are numbered from 1 here and in the prompts, but from 0 in the ZIP records.
std::string Disk(int number) { return SetFolder + "/disk" + std::to_string(number); }

struct BuiltSet {
  ToolRun run;
  std::string work;   // holds the inputs and the set folder "set"
};

// Builds from the inputs named below work, after work/stub.exe.
BuiltSet BuildSet(const std::vector<std::string>& options, const std::vector<std::string>& inputs,
                  const std::function<void(const std::string&)>& prepare) {
  BuiltSet built{{}, MakeTempFolder()};
  // The inputs must exist before the build runs, and their sizes decide where the disks end.
  prepare(built.work);
  // Level 0 stores the members, so packed sizes equal file sizes and the tests can work out by
  // hand the byte at which a disk fills up.
  std::vector<std::string> args = {"build", "-q", "--level", "0", "--stub", WriteFakeStub(built.work), "-o",
                                   built.work + "/set/SETUP.EXE"};
  args.insert(args.end(), options.begin(), options.end());
  for (const std::string& input : inputs) args.push_back(built.work + "/" + input);
  built.run = RunFardelSfx(args);
  SetFolder = built.work + "/set";
  return built;
}

// Starts the program from A:\SETUP.EXE with disk 1 in the drive and runs
// one unpacking into C:\OUT; gives the run's code.
int UnpackFromDriveA() {
  // The order matters: the drive must be mapped and the disk swapping set up before the archive is
  // opened, since unpacking asks for the later disks by itself.
  PrepareUnzip();
  PosixMapDrive('A', Disk(1).c_str());
  std::strcpy(ArchivePath, "A:\\SETUP.EXE");
  SwapDisksOnPrompt(SetFolder);
  int code = OpenBuiltFile(Disk(1) + "/SETUP.EXE");
  // Unpacking runs only if the start-up code accepted the file; otherwise its code is returned and
  // nothing is written to C:\OUT.
  if (code == 0) {
    std::strcpy(UnzipFolder, "C:\\OUT");
    code = UnzipArchive();
  }
  // The run can end with a volume still open. It is closed and the global set to zero, so that the
  // next case in the same process starts without a leftover handle.
  if (ArchiveFile != 0) PlatformClose(ArchiveFile);
  ArchiveFile = 0;
  return code;
}

// The texts of the boxes shown: the prompts for disks first to last.
void ExpectPromptsForDisks(int first, int last) {
  std::vector<std::string> shown, expected;
  for (const RecordedBox& box : RecordedBoxes) shown.push_back(box.text);
  for (int number = first; number <= last; ++number) {
    expected.push_back("Please insert disk " + std::to_string(number) + " in drive A:.");
  }
  // Comparing the whole lists catches an extra box, such as an error message, as well as a missing
  // prompt or a wrong order.
  EXPECT_EQ(shown, expected);
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Covers a member that spans disks, an empty file, a small file in a subfolder and an empty
// folder. The data adds up to 10000 + 0 + 13 = 10013 bytes.
void MakeMixedPayload(const std::string& work) {
  std::filesystem::create_directories(work + "/p/sub/empty");
  WriteFile(work + "/p/big.bin", Pattern(10000));   // over two disks by itself
  WriteFile(work + "/p/sub/zero.bin", std::vector<uint8_t>{});
  WriteFile(work + "/p/sub/note.txt", std::string("a short note\n"));
}

void ExpectMixedPayloadUnpacked(const std::string& work) {
  for (const char* name : {"big.bin", "sub/zero.bin", "sub/note.txt"}) {
    EXPECT_EQ(ReadFile(OnDriveC(std::string("OUT/p/") + name)), ReadFile(work + "/p/" + name)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(OnDriveC("OUT/p/sub/empty")));
}

struct LayoutCase {
  const char* label;
  bool exeVolumes;
  const char* extension;          // of the volume files
  uint32_t flags;
};

// With ZIP volumes the program is a file of its own on disk 1, next to the first SETUP.ZIP. With
// EXE volumes each disk holds one SETUP.EXE, and the first begins with the stub and the trailer.
const LayoutCase LayoutCases[] = {
    {"ZIP volumes", false, ".ZIP", SFX_FLAG_SPANNED},
    {"EXE volumes", true, ".EXE", SFX_FLAG_SPANNED | SFX_FLAG_EXE_VOLUMES},
};

// The set takes 11638 bytes: 1029 of stub and trailer, 4 of spanning signature, 10013 of data, 237
// of local headers, 333 of central directory and 22 of end record. That is more than two disks
// (8192) and less than three (12288).
TEST(BuilderVolumes, BothLayoutsUnpackThroughTheProgramWithTheDisksSwappedAtEachPrompt) {
  for (const LayoutCase& c : LayoutCases) {
    std::vector<std::string> options = {"--volumes", "4k"};
    if (c.exeVolumes) options.push_back("--exe-volumes");
    BuiltSet built = BuildSet(options, {"p"}, MakeMixedPayload);
    ASSERT_EQ(built.run.exitCode, 0) << c.label << built.run.err;

    // 10000 data bytes plus headers fill two disks and part of a third,
    // after the first disk's 1029 bytes of stub and trailer.
    EXPECT_FALSE(std::filesystem::exists(Disk(4))) << c.label;
    std::vector<uint8_t> exe = ReadFile(Disk(1) + "/SETUP.EXE");
    SfxHeaderRecord header = HeaderOf(exe);
    EXPECT_EQ(header.Flags, c.flags) << c.label;
    // The header gives 1029 in both layouts, although with ZIP volumes the data starts at byte 0
    // of a separate file.
    EXPECT_EQ(header.ZipStart, ENVELOPE) << c.label;
    EXPECT_EQ(header.EndRecordOffset, 0u) << c.label;
    EXPECT_EQ(header.TotalSize, 10013u) << c.label;
    EXPECT_EQ(header.EnvelopeCrc, ExpectedEnvelopeCrc(exe, 0)) << c.label;
    std::vector<uint8_t> first = ReadFile(Disk(1) + "/SETUP" + c.extension);
    // The first volume file carries the stub and trailer only in the EXE layout, so only there
    // does the ZIP data start behind them.
    uint32_t zipAt = c.exeVolumes ? ENVELOPE : 0;
    EXPECT_EQ(GetLe32(first.data() + zipAt), ZIP_SPANNING_SIGNATURE) << c.label;
    EXPECT_EQ(GetLe32(first.data() + zipAt + 4), ZIP_LOCAL_HEADER_SIGNATURE) << c.label;
    // A disk's size covers all its files: with ZIP volumes, 1029 bytes of program and 3067 of
    // SETUP.ZIP share the 4096.
    uint64_t firstDisk = first.size() + (c.exeVolumes ? 0 : exe.size());
    EXPECT_EQ(firstDisk, DISK) << c.label;
    EXPECT_EQ(ReadFile(Disk(2) + "/SETUP" + c.extension).size(), DISK) << c.label;
    EXPECT_EQ(FileExists(Disk(1) + "/SETUP.ZIP"), !c.exeVolumes) << c.label;
    for (int disk = 2; disk <= 3; ++disk) {
      EXPECT_TRUE(FileExists(Disk(disk) + "/SETUP" + c.extension)) << c.label << disk;
      // On the later disks SETUP.EXE must exist in the EXE layout, where it is the volume, and
      // must be absent in the other.
      EXPECT_EQ(FileExists(Disk(disk) + "/SETUP.EXE"), c.exeVolumes) << c.label << disk;
    }

    EXPECT_EQ(UnpackFromDriveA(), 0) << c.label;
    // Disk 1 is in the drive from the start, so no prompt asks for it.
    ExpectPromptsForDisks(2, 3);
    // The count takes in the three files and none of the three folders.
    EXPECT_EQ(FileCount, 3u) << c.label;
    ExpectMixedPayloadUnpacked(built.work);
  }
}

TEST(BuilderVolumes, EachDiskFolderCarriesItsLabelAndTheSummaryNamesThem) {
  BuiltSet built = BuildSet({"--volumes", "4k"}, {"p"}, MakeMixedPayload);
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  for (int disk = 1; disk <= 3; ++disk) {
    // A single digit behind "00" is right only up to disk 9, enough for the three disks here.
    EXPECT_EQ(Text(ReadFile(Disk(disk) + "/.windows-label")), "PKBACK# 00" + std::to_string(disk) + "\n");
  }
  // Builds the same payload again without -q, which suppresses the summary, and with the size
  // written as 4096 instead of 4k. It uses the stub that BuildSet left in the work folder.
  std::vector<std::string> args = {"build", "--level", "0", "--stub", built.work + "/stub.exe", "-o",
                                   built.work + "/again/SETUP.EXE", "--volumes", "4096", built.work + "/p"};
  ToolRun run = RunFardelSfx(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string again = built.work + "/again";
  // Disk 1 has 4096 - 1029 = 3067 bytes left for its volume. The size of the last volume is read
  // from the file, so the text is checked against what was really written.
  EXPECT_EQ(run.out, "fardel-sfx: wrote 3 disks of 4096 bytes into " + again + "\n"
                     "  stub     1024 bytes (" + built.work + "/stub.exe)\n"
                     "  trailer  5 bytes\n"
                     "  members  6 (3 folders), 10013 bytes, packed to 10013\n"
                     "  " + again + "/disk1  label \"PKBACK# 001\": SETUP.EXE 1029 bytes, SETUP.ZIP 3067 bytes\n"
                     "  " + again + "/disk2  label \"PKBACK# 002\": SETUP.ZIP 4096 bytes\n"
                     "  " + again + "/disk3  label \"PKBACK# 003\": SETUP.ZIP " +
                     std::to_string(ReadFile(again + "/disk3/SETUP.ZIP").size()) + " bytes\n");
}

// The first disk holds 4096 - 1029 = 3067 bytes of ZIP data: the spanning
// signature (4), a.bin's header (30 + 5) and 3018 data bytes leave 10,
// too few for b.txt's 35-byte header, which starts disk 2.
void MakeStraddlingPair(const std::string& work) {
  WriteFile(work + "/a.bin", Pattern(3018));
  WriteFile(work + "/b.txt", std::string("second member\n"));
}

TEST(BuilderVolumes, AHeaderThatWouldStraddleTheDiskEndStartsTheNextDisk) {
  BuiltSet built = BuildSet({"--volumes", "4k", "--exe-volumes"}, {"a.bin", "b.txt"}, MakeStraddlingPair);
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  // The 10 bytes too few for a header are left off, not padded, so the first volume is 4086 bytes
  // long.
  EXPECT_EQ(ReadFile(Disk(1) + "/SETUP.EXE").size(), DISK - 10);
  std::vector<uint8_t> second = ReadFile(Disk(2) + "/SETUP.EXE");
  ASSERT_GE(second.size(), 35u);
  EXPECT_EQ(GetLe32(second.data()), ZIP_LOCAL_HEADER_SIGNATURE);
  // The name follows the 30 fixed bytes of the local header, so the whole header is shown to be on
  // this disk.
  EXPECT_EQ(std::string(second.begin() + 30, second.begin() + 35), "b.txt");
  // The central directory and the end record follow on disk 2; the
  // records give b.txt's header as disk 1 (counted from 0), offset 0.
  uint32_t central = 35 + 14;
  // On disk 2, b.txt takes 35 + 14 = 49 bytes, the two central records 46 + 5 each, so they start
  // at 49 and 100, and the end record at 151.
  EXPECT_EQ(GetLe32(second.data() + central), ZIP_CENTRAL_HEADER_SIGNATURE);
  uint32_t secondCentral = central + CENTRAL_RECORD_SIZE + 5;
  EXPECT_EQ(GetLe16(second.data() + secondCentral + CENTRAL_DISK_START), 1);
  EXPECT_EQ(GetLe32(second.data() + secondCentral + CENTRAL_LOCAL_OFFSET), 0u);
  uint32_t end = secondCentral + CENTRAL_RECORD_SIZE + 5;
  // The end record closes the volume: 151 + 22 = 173 bytes, with nothing behind it.
  EXPECT_EQ(end + END_RECORD_TOTAL_SIZE, second.size());
  EXPECT_EQ(GetLe16(second.data() + end + END_DISK_NUMBER), 1);
  EXPECT_EQ(GetLe16(second.data() + end + END_CENTRAL_DISK), 1);
  // Both central records are on the same disk as the end record, so the count for this disk equals
  // the total.
  EXPECT_EQ(GetLe16(second.data() + end + END_ENTRIES_ON_DISK), 2);
  // The offset counts from the start of the volume the directory begins on, not from the start of
  // the set.
  EXPECT_EQ(GetLe32(second.data() + end + END_CENTRAL_OFFSET), central);

  EXPECT_EQ(UnpackFromDriveA(), 0);
  ExpectPromptsForDisks(2, 2);
  EXPECT_EQ(ReadFile(OnDriveC("OUT/a.bin")), Pattern(3018));
  EXPECT_EQ(Text(ReadFile(OnDriveC("OUT/b.txt"))), "second member\n");
}

// a.bin's 2993 data bytes leave exactly the 35 bytes of b.txt's header on
// disk 1: its data starts disk 2 at its first byte.
void MakeExactFit(const std::string& work) {
  // 4 bytes of signature, 35 of header, 2993 of data and 35 for the next header make 3067, all
  // that disk 1 has left.
  WriteFile(work + "/a.bin", Pattern(2993));
  WriteFile(work + "/b.txt", std::string("on the second disk\n"));
}

TEST(BuilderVolumes, AHeaderThatEndsTheDiskHasItsDataOnTheNext) {
  BuiltSet built = BuildSet({"--volumes", "4k", "--exe-volumes"}, {"a.bin", "b.txt"}, MakeExactFit);
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  std::vector<uint8_t> first = ReadFile(Disk(1) + "/SETUP.EXE");
  ASSERT_EQ(first.size(), DISK);
  // The last bytes of the full disk are the name in b.txt's header, so none of its data is there.
  EXPECT_EQ(std::string(first.end() - 5, first.end()), "b.txt");
  // A search limited to position 0 asks whether the text starts with the data; the central
  // directory follows it.
  EXPECT_EQ(Text(ReadFile(Disk(2) + "/SETUP.EXE")).rfind("on the second disk\n", 0), 0u);
  // The reader has to ask for disk 2 between a header and its first data byte, a change that falls
  // neither inside a header nor inside the data.
  EXPECT_EQ(UnpackFromDriveA(), 0);
  ExpectPromptsForDisks(2, 2);
  EXPECT_EQ(Text(ReadFile(OnDriveC("OUT/b.txt"))), "on the second disk\n");
}

// A folder and 60 files with 59-byte names ("many/" and 54 more) need
// 6351 bytes of central directory, more than a disk: it runs on, record
// by record, and the end record counts the entries on its own disk.
void MakeManyLongNames(const std::string& work) {
  std::filesystem::create_directories(work + "/many");
  for (int i = 0; i < 60; ++i) {
    // The leading zero keeps all names at the same length, on which the 6351 bytes depend: 61
    // records of 46 bytes, 5 bytes for "many/" and 60 names of 59.
    std::string name = std::string(52, 'n') + (i < 10 ? "0" : "") + std::to_string(i);
    WriteFile(work + "/many/" + name, std::string("x"));
  }
}

TEST(BuilderVolumes, ACentralDirectoryLargerThanADiskRunsOnAndZipStillJoinsTheSet) {
  BuiltSet built = BuildSet({"--volumes", "4k"}, {"many"}, MakeManyLongNames);
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  // The disks are counted rather than fixed, because records kept whole leave gaps of varying size
  // at the disk ends.
  int disks = 1;
  while (std::filesystem::exists(Disk(disks + 1))) ++disks;
  std::vector<uint8_t> last = ReadFile(Disk(disks) + "/SETUP.ZIP");
  ASSERT_GE(last.size(), END_RECORD_TOTAL_SIZE);
  // The end record has no comment behind it, so it is the last 22 bytes of the last volume.
  const uint8_t* end = last.data() + last.size() - END_RECORD_TOTAL_SIZE;
  EXPECT_EQ(GetLe32(end), ZIP_END_RECORD_SIGNATURE);
  EXPECT_EQ(GetLe16(end + END_DISK_NUMBER), disks - 1);
  // The directory must begin on an earlier disk than the end record, which proves that it really
  // was split.
  EXPECT_LT(GetLe16(end + END_CENTRAL_DISK), disks - 1);
  EXPECT_LT(GetLe16(end + END_ENTRIES_ON_DISK), 61);
  EXPECT_EQ(GetLe16(end + END_ENTRIES_TOTAL), 61);
  EXPECT_EQ(GetLe32(end + END_CENTRAL_SIZE), 61u * CENTRAL_RECORD_SIZE + 5 + 60 * 59);

  std::string joined = built.work + "/joined";
  std::filesystem::create_directories(joined);
  for (int disk = 1; disk <= disks; ++disk) {
    // The zip program expects the parts of a split archive as s.z01, s.z02 and so on, with the
    // last one named s.zip, so the volumes are copied under those names.
    std::string part = disk == disks ? "/s.zip" : (disk < 10 ? "/s.z0" : "/s.z") + std::to_string(disk);
    std::filesystem::copy_file(Disk(disk) + "/SETUP.ZIP", joined + part);
  }
  // A split size of 0 makes zip join the parts into one archive, and it corrects the offsets that
  // were counted per disk.
  ToolRun join = RunProgram("zip", {"-q", "-s", "0", joined + "/s.zip", "--out", joined + "/one.zip"});
  ASSERT_EQ(join.exitCode, 0) << join.err;
  ToolRun test = RunProgram("unzip", {"-tq", joined + "/one.zip"});
  EXPECT_EQ(test.exitCode, 0) << test.out;
  EXPECT_EQ(UnpackFromDriveA(), 0);
  // The folder entry is the 61st member but is not counted as a file.
  EXPECT_EQ(FileCount, 60u);
}

// Uses the ZIP layout because its volumes hold nothing but archive data; the names for three parts
// are fixed here, as this payload fills three disks.
TEST(BuilderVolumes, ZipJoinsTheVolumesOfASetIntoOneArchiveThatPythonReads) {
  BuiltSet built = BuildSet({"--volumes", "4k"}, {"p"}, MakeMixedPayload);
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  std::string joined = built.work + "/joined";
  std::filesystem::create_directories(joined);
  std::filesystem::copy_file(Disk(1) + "/SETUP.ZIP", joined + "/s.z01");
  std::filesystem::copy_file(Disk(2) + "/SETUP.ZIP", joined + "/s.z02");
  std::filesystem::copy_file(Disk(3) + "/SETUP.ZIP", joined + "/s.zip");
  ToolRun join = RunProgram("zip", {"-q", "-s", "0", joined + "/s.zip", "--out", joined + "/one.zip"});
  ASSERT_EQ(join.exitCode, 0) << join.err;
  // Reading big.bin back checks data that runs over disk ends, and the list of names checks that
  // the members come in sorted order with each folder before its contents.
  EXPECT_TRUE(RunPython("import zipfile\n"
                        "z = zipfile.ZipFile('" + joined + "/one.zip')\n"
                        "assert z.namelist() == ['p/', 'p/big.bin', 'p/sub/', 'p/sub/empty/', 'p/sub/note.txt',\n"
                        "                        'p/sub/zero.bin'], z.namelist()\n"
                        "assert z.read('p/big.bin') == open('" + built.work + "/p/big.bin', 'rb').read()\n"
                        "assert z.read('p/sub/note.txt') == b'a short note\\n'\n"));
}

struct VolumeRefusal {
  const char* label;
  std::vector<std::string> options;
  int exitCode;
  const char* message;
};

void MakeRefusalInputs(const std::string& work) {
  WriteFile(work + "/a.txt", std::string("a"));
  WriteFile(work + "/big.bin", Pattern(2000000));
  // Not a real archive: the refusal of --zip must come before the file's contents matter.
  WriteFile(work + "/in.zip", std::string("not read"));
}

// The first header needs 4 + 30 + 5 = 39 bytes for a.txt, and 1060 - 1029 leaves 31. For the disk
// limit, 999 disks of 2000 bytes hold 1998000, less than the 2000000 of big.bin alone. 4097M is 1
// MiB over 4 GiB.
const VolumeRefusal VolumeRefusals[] = {
    {"no room for the stub", {"--volumes", "1000", "a.txt"}, 2,
     "--volumes 1000 is too small: the stub and the trailer alone take 1029 bytes"},
    {"no room for the first header", {"--volumes", "1060", "a.txt"}, 2,
     "--volumes 1060 is too small: the first disk holds 1029 bytes of stub and trailer and needs 39 bytes more for "
     "the spanning signature and the first header"},
    {"over 999 disks", {"--volumes", "2000", "big.bin"}, 4, "the set would need more than 999 disks of 2000 bytes"},
    {"size zero", {"--volumes", "0", "a.txt"}, 2,
     "option --volumes takes a size from 1 to 4294967295 bytes (a number, optionally with k or M), not 0"},
    {"unknown suffix", {"--volumes", "12G", "a.txt"}, 2,
     "option --volumes takes a size from 1 to 4294967295 bytes (a number, optionally with k or M), not 12G"},
    {"over 4 GiB", {"--volumes", "4097M", "a.txt"}, 2,
     "option --volumes takes a size from 1 to 4294967295 bytes (a number, optionally with k or M), not 4097M"},
    {"a ZIP input", {"--volumes", "4k", "--zip", "in.zip"}, 2, "--volumes packs files and folders, not --zip"},
};

TEST(BuilderVolumes, RefusalsLeaveNoSetBehind) {
  for (const VolumeRefusal& c : VolumeRefusals) {
    std::string work = MakeTempFolder();
    MakeRefusalInputs(work);
    std::vector<std::string> args = {"build", "--level", "0", "--stub", WriteFakeStub(work), "-o", work + "/set/SETUP.EXE"};
    for (const std::string& word : c.options) {
      // A word with a dot is taken for an input file and gets the folder in front, so an option
      // value with a dot would be changed as well.
      args.push_back(word.find('.') != std::string::npos ? work + "/" + word : word);
    }
    ToolRun run = RunFardelSfx(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.label;
    EXPECT_EQ(run.err, std::string("fardel-sfx: ") + c.message + "\n") << c.label;
    // Not even the set's folder may remain, so the sizes must be checked before anything is
    // created or the folder removed again.
    EXPECT_FALSE(std::filesystem::exists(work + "/set")) << c.label;
  }
}

}  // namespace

namespace {

TEST(BuilderVolumes, AnEarlierSetInsideThePackedFolderIsLeftOut) {
  std::string work = MakeTempFolder();
  std::filesystem::create_directories(work + "/tree");
  WriteFile(work + "/tree/a.txt", std::string("a"));
  std::string stub = WriteFakeStub(work);
  // The first round writes the set into the folder it packs, and the second meets it there as an
  // input with the same output path.
  for (int round = 0; round < 2; ++round) {
    ToolRun run = RunFardelSfx({"build", "-q", "-o", work + "/tree/set/SETUP.EXE", "--stub", stub, "--volumes", "4k",
                                work + "/tree"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<uint8_t> volume = ReadFile(work + "/tree/set/disk1/SETUP.ZIP");
    // The walk starts at 4 to step over the spanning signature. The few small members fit on disk
    // 1, so its volume holds the whole archive.
    WalkedZip zip = WalkZip(volume, 4);
    std::vector<std::string> names;
    for (const WalkedMember& member : zip.members) names.push_back(member.name);
    std::vector<std::string> expected = {"tree/", "tree/a.txt"};
    // The second scan finds the set's folder and packs it as an empty folder entry, while the disk
    // folders and volumes inside it are left out.
    if (round == 1) expected.push_back("tree/set/");
    EXPECT_EQ(names, expected) << round;
  }
}

}  // namespace
