// fardel-sfx extract, test and info on a disk-spanned set given as its
// folder of disks, as build --volumes writes it: the program's own volume
// logic reads it, each disk put into drive A: when the program asks for
// it, so a set can be checked before it is copied onto disks. A disk
// that is missing or labelled otherwise ends the run with the program's
// message and a line naming the disk's folder; one volume file alone is
// refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/unpack/extract_command.h"
#include "tools/fardel-sfx/info/info_command.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace fs = std::filesystem;

namespace {

const std::string BIG = std::string(2500, 'x');   // stored: its data runs on over two disks

struct Set {
  std::string work;     // holds p/ (the payload) and set/
  std::string folder;   // work/set: disk1, disk2, ...
};

// p/a.txt, p/big.txt and p/sub/c.txt, stored, in a set of 1536-byte disks
// on the fake stub, the volume files named SETUP.
Set BuildSet(const std::vector<std::string>& options = {}) {
  Set set{MakeTempFolder(), ""};
  set.folder = set.work + "/set";
  fs::create_directories(set.work + "/p/sub");
  WriteFile(set.work + "/p/a.txt", std::string("alpha\n"));
  WriteFile(set.work + "/p/big.txt", BIG);
  WriteFile(set.work + "/p/sub/c.txt", std::string("gamma\n"));
  for (const char* path : {"/p/a.txt", "/p/big.txt", "/p/sub/c.txt", "/p/sub", "/p"}) SetSampleTime(set.work + path);
  std::vector<std::string> args = {"build", "-q", "--level", "0", "--stub", WriteFakeStub(set.work),
                                   "-o", set.folder + "/SETUP.EXE", "--volumes", "1536"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(set.work + "/p");
  ToolRun run = RunFardelSfx(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return set;
}

std::string Text(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

const char UNPACKED[] =
    "   creating: p/\n"
    "  unpacking: p/a.txt\n"
    "  unpacking: p/big.txt\n"
    "   creating: p/sub/\n"
    "  unpacking: p/sub/c.txt\n"
    "3 file(s) unzipped successfully\n";

}  // namespace

TEST(ToolSpannedSets, ExtractAndTestReadTheDisksInTurn) {
  for (bool exeVolumes : {false, true}) {
    SCOPED_TRACE(exeVolumes ? "volumes that are programs" : "ZIP volumes");
    Set set = BuildSet(exeVolumes ? std::vector<std::string>{"--exe-volumes"} : std::vector<std::string>{});
    ASSERT_TRUE(fs::is_directory(set.folder + "/disk3"));
    ToolRun extracted = RunFardelSfx({"extract", set.folder, "-d", set.work + "/out"});
    EXPECT_EQ(extracted.exitCode, EXIT_DONE) << extracted.err;
    EXPECT_EQ(extracted.out, UNPACKED);
    EXPECT_EQ(extracted.err, "");
    EXPECT_EQ(Text(set.work + "/out/p/a.txt"), "alpha\n");
    EXPECT_EQ(Text(set.work + "/out/p/big.txt"), BIG);
    EXPECT_EQ(Text(set.work + "/out/p/sub/c.txt"), "gamma\n");
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(set.work + "/out")) {
      made.push_back(fs::relative(entry.path(), set.work + "/out").string());
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"p", "p/a.txt", "p/big.txt", "p/sub", "p/sub/c.txt"}));

    ToolRun tested = RunFardelSfx({"test", set.folder + "/"});
    EXPECT_EQ(tested.exitCode, EXIT_DONE) << tested.err;
    EXPECT_EQ(tested.out, "3 files tested, every CRC-32 matched\n");
    EXPECT_EQ(tested.err, "");

    // -v names each disk as it is put into the drive: big.txt runs on
    // from disk 1 over disk 2 to disk 3.
    ToolRun verbose = RunFardelSfx({"test", "-v", set.folder});
    EXPECT_EQ(verbose.exitCode, EXIT_DONE) << verbose.err;
    EXPECT_EQ(Replaced(verbose.out, set.folder, "<set>"),
              "code page 1252 (OEM 437)\ndisk 1: <set>/disk1\n"
              "    testing: p/   OK\n"
              "    testing: p/a.txt   OK\n"
              "disk 2: <set>/disk2\n"
              "disk 3: <set>/disk3\n"
              "    testing: p/big.txt   OK\n"
              "    testing: p/sub/   OK\n"
              "    testing: p/sub/c.txt   OK\n"
              "3 files tested, every CRC-32 matched\n");
  }
}

TEST(ToolSpannedSets, InfoDescribesEveryDiskAndTheMembersAcrossThem) {
  Set set = BuildSet();
  ToolRun run = RunFardelSfx({"info", set.folder, "--stub", set.work + "/stub.exe"});
  EXPECT_EQ(run.exitCode, EXIT_DONE) << run.err;
  std::vector<std::string> lines = Lines(Replaced(run.out, set.work, "W"));
  ASSERT_GT(lines.size(), 20u) << run.out;
  std::vector<std::string> head(lines.begin(), lines.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "set              W/set (3 disks)",
                      "disk             W/set/disk1  label \"PKBACK# 001\": SETUP.EXE 1029 bytes, SETUP.ZIP 507 bytes",
                      "disk             W/set/disk2  label \"PKBACK# 002\": SETUP.ZIP 1536 bytes",
                      "disk             W/set/disk3  label \"PKBACK# 003\": SETUP.ZIP 945 bytes",
                      "file             W/set/disk1/SETUP.EXE (1029 bytes)",
                  }));
  std::vector<std::string> tail(lines.end() - 9, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "members          5, read from W/set/disk1/SETUP.ZIP to W/set/disk3/SETUP.ZIP",
                      "      packed    unpacked  method    encrypted  modified             name",
                      "           0           0  stored    no         2024-03-15 14:30:46  p/",
                      "           6           6  stored    no         2024-03-15 14:30:46  p/a.txt",
                      "        2500        2500  stored    no         2024-03-15 14:30:46  p/big.txt",
                      "           0           0  stored    no         2024-03-15 14:30:46  p/sub/",
                      "           6           6  stored    no         2024-03-15 14:30:46  p/sub/c.txt",
                      "walk             ends at the central directory at offset 2701",
                      "start-up         passes",
                  }));
  ToolRun names = RunFardelSfx({"info", "--names", set.folder});
  EXPECT_EQ(names.exitCode, EXIT_DONE);
  EXPECT_EQ(names.out, "p/\np/a.txt\np/big.txt\np/sub/\np/sub/c.txt\n");
}

// A set that lacks a volume: info says where the walk would stop.
TEST(ToolSpannedSets, InfoOfASetThatLacksAVolume) {
  struct Case {
    const char* remove;   // below the set's folder
    std::string walk;     // <set> stands for the set's folder
  };
  const std::vector<Case> cases = {
      {"/disk3", "the run would stop: the volumes end before the central directory: the disk after <set>/disk2 is missing"},
      {"/disk2/SETUP.ZIP",
       "the run would stop: the volumes end before the central directory: the disk after <set>/disk1 is missing"},
      {"/disk1/SETUP.ZIP", "the run would stop: disk 1 has no volume file <set>/disk1/SETUP.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    Set set = BuildSet();
    fs::remove_all(set.folder + c.remove);
    ToolRun run = RunFardelSfx({"info", set.folder});
    EXPECT_EQ(run.exitCode, EXIT_UNSUPPORTED);
    std::string line = "\nwalk             " + Replaced(c.walk, "<set>", set.folder) + "\n";
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
}

// A member whose data runs on over the disks fails its CRC-32: test names
// it, reads on through its data on the later disks, and tests the member
// after it.
TEST(ToolSpannedSets, TestGoesOnAcrossDisksAfterAFailedMember) {
  Set set = BuildSet();
  std::vector<uint8_t> disk2 = ReadFile(set.folder + "/disk2/SETUP.ZIP");
  ASSERT_EQ(disk2[100], 'x');   // inside big.txt, stored
  disk2[100] = 'y';
  WriteFile(set.folder + "/disk2/SETUP.ZIP", disk2);
  // big.txt's data begins on disk 1 right after its name (no extra field).
  std::string disk1 = Text(set.folder + "/disk1/SETUP.ZIP");
  size_t onDisk1 = disk1.size() - (disk1.find("p/big.txt") + std::string("p/big.txt").size());
  std::string damaged = BIG;
  damaged[onDisk1 + 100] = 'y';
  auto crc = [](const std::string& text) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%08lx", crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
    return std::string(hex);
  };
  ToolRun run = RunFardelSfx({"test", "-v", set.folder});
  EXPECT_EQ(run.exitCode, EXIT_RUN_FAILED);
  EXPECT_EQ(Replaced(run.out, set.folder, "<set>"),
            "code page 1252 (OEM 437)\ndisk 1: <set>/disk1\n"
            "    testing: p/   OK\n"
            "    testing: p/a.txt   OK\n"
            "disk 2: <set>/disk2\n"
            "disk 3: <set>/disk3\n"
            "    testing: p/big.txt   FAILED\n"
            "    testing: p/sub/   OK\n"
            "    testing: p/sub/c.txt   OK\n");
  EXPECT_EQ(run.err, "fardel-sfx: p/big.txt: bad CRC-32 (stored " + crc(BIG) + ", computed " + crc(damaged) +
                         ")\nfardel-sfx: 1 of 3 members failed\n");
}

// A disk that is missing or carries another label: the program's own
// message, the folder of the disk in the drive, and the run's end.
TEST(ToolSpannedSets, AMissingOrWronglyLabelledDiskEndsTheRun) {
  using Spoil = std::function<void(const std::string& folder)>;
  struct Case {
    const char* what;
    Spoil spoil;
    std::string err;   // SET stands for the set's folder
  };
  const std::string missing = "fardel-sfx: SET/disk2: The disk in the drive appears to be missing or has an incorrect "
                              "label. Insert disk number 2.\n";
  const std::vector<Case> cases = {
      {"disk 2 missing", [](const std::string& folder) { fs::remove_all(folder + "/disk2"); },
       missing + "fardel-sfx: SET/disk2: no such disk in the set\nfardel-sfx: Unzip Aborted\n"},
      {"disk 2 labelled as disk 3",
       [](const std::string& folder) { WriteFile(folder + "/disk2/.windows-label", std::string("PKBACK# 003\n")); },
       "fardel-sfx: Please insert disk 2 in drive A:.\n"
       "fardel-sfx: SET/disk2: labelled \"PKBACK# 003\", where disk 2 needs \"PKBACK# 002\"\n"
       "fardel-sfx: Unzip Aborted\n"},
      {"disk 2 without a label", [](const std::string& folder) { fs::remove(folder + "/disk2/.windows-label"); },
       missing + "fardel-sfx: SET/disk2: labelled \"\", where disk 2 needs \"PKBACK# 002\"\nfardel-sfx: Unzip Aborted\n"},
      {"disk 2 without its volume file", [](const std::string& folder) { fs::remove(folder + "/disk2/SETUP.ZIP"); },
       "fardel-sfx: Fardel Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error\n"
       "fardel-sfx: Unzip Aborted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set set = BuildSet();
    c.spoil(set.folder);
    std::string err = Replaced(c.err, "SET", set.folder);
    ToolRun tested = RunFardelSfx({"test", set.folder});
    EXPECT_EQ(tested.exitCode, EXIT_RUN_FAILED);
    EXPECT_EQ(tested.out, "");
    EXPECT_EQ(tested.err, err);
    ToolRun extracted = RunFardelSfx({"extract", "-q", set.folder, "-d", set.work + "/out"});
    EXPECT_EQ(extracted.exitCode, EXIT_RUN_FAILED);
    EXPECT_EQ(extracted.err, err);
    EXPECT_EQ(Text(set.work + "/out/p/a.txt"), "alpha\n");   // from disk 1, before the switch
  }
}

TEST(ToolSpannedSets, WhatIsNotASetsFolderIsRefused) {
  Set set = BuildSet();
  fs::create_directories(set.work + "/two/disk1");
  WriteFile(set.work + "/two/disk1/A.EXE", std::string("a"));
  WriteFile(set.work + "/two/disk1/B.EXE", std::string("b"));
  fs::create_directories(set.work + "/none/disk1");
  fs::create_directories(set.work + "/dangling/disk1");
  fs::create_symlink(set.work + "/nowhere", set.work + "/dangling/disk1/SETUP.EXE");
  fs::create_directories(set.work + "/loose");
  fs::copy_file(set.folder + "/disk1/SETUP.EXE", set.work + "/loose/SETUP.EXE");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"test", set.folder + "/disk1/SETUP.EXE"}, EXIT_UNSUPPORTED,
       "fardel-sfx: " + set.folder + "/disk1/SETUP.EXE: one volume of a disk-spanned set: give the set's folder, the "
       "one that holds disk1, disk2, ... (here " + set.folder + ")\n"},
      {{"extract", set.work + "/p"}, EXIT_BAD_STUB,
       "fardel-sfx: " + set.work + "/p: a folder, but not a spanned set (no disk1 in it)\n"},
      {{"info", set.work + "/two"}, EXIT_BAD_STUB,
       "fardel-sfx: " + set.work + "/two/disk1: more than one NAME.EXE in it\n"},
      {{"test", set.work + "/none"}, EXIT_BAD_STUB,
       "fardel-sfx: " + set.work + "/none/disk1: no self-extractor in it (no NAME.EXE)\n"},
      {{"test", set.work + "/dangling"}, EXIT_UNREADABLE,
       "fardel-sfx: " + set.work + "/dangling/disk1: No such file or directory\n"},
      {{"test", set.work + "/loose/SETUP.EXE"}, EXIT_UNSUPPORTED,
       "fardel-sfx: " + set.work + "/loose/SETUP.EXE: one volume of a disk-spanned set: give the set's folder, the "
       "one that holds disk1, disk2, ...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ToolRun run = RunFardelSfx(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.err);
  }
}
