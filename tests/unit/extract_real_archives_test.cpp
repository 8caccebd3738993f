// Archives made by standard archivers (Info-ZIP's zip, 7-Zip's 7zz,
// Python's zipfile), stored and deflated, unpack byte for byte with their
// folders, and with the files' times to the two-second resolution of the
// ZIP format (the source times are even, so they come back exactly).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "support/program_runner.h"
#include "support/unzip_support.h"

namespace {

// The test writes a fixed set of files to disk, has each archiver pack them, unpacks the result
// and compares the output with the same list. A file's name is a path relative to both the source
// folder and OUT, and its index in the list sets its time, so writing and checking must go through
// the list in the same order.
struct SourceFile {
  std::string name;
  std::vector<uint8_t> content;
};

// A 32-bit xorshift generator with a fixed nonzero seed, of which each step gives its low byte.
// Every call yields the same bytes, so a failure can be repeated.
std::vector<uint8_t> Noise(uint32_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 0x9E3779B9;
  for (uint8_t& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = static_cast<uint8_t>(state);
  }
  return bytes;
}

// Built once and then shared by the tree maker and the checks. The 2049 bytes of block.bin are one
// more than a 2048-byte block.
const std::vector<SourceFile>& SourceFiles() {
  static const std::vector<SourceFile> files = {
      {"empty.txt", {}},
      {"small.txt", Bytes("a few words\n")},
      {"block.bin", Pattern(2049)},
      {"text/large.txt", Pattern(200000)},
      {"noise.bin", Noise(50000)},
      {"nested/deeper/leaf.txt", Bytes("at the bottom\n")},
  };
  return files;
}

// 2023-03-04 05:06:08 local time, plus two seconds more for each file.
time_t SourceTime(size_t index) { return LocalTime(2023, 3, 4, 5, 6, 8 + static_cast<int>(2 * index)); }

// The tree sits in a src subfolder so that ../made.zip lands beside it and is not packed into
// itself.
std::string MakeSourceTree() {
  std::string root = MakeTempFolder() + "/src";
  std::filesystem::create_directories(root + "/emptydir");
  const auto& files = SourceFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    std::string path = root + "/" + files[i].name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, files[i].content);
    // Access and modification time, set after the content because writing would change the
    // modification time again. The last file, index 5, gets 05:06:18.
    struct utimbuf times = {SourceTime(i), SourceTime(i)};
    utime(path.c_str(), &times);
  }
  return root;
}

// The entries of folder's top level, in name order: what "*" names.
std::vector<std::string> TopEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The walk starts at '.', so [2:] cuts the leading "./": "./text/large.txt" is stored as
// "text/large.txt". Folders are written as entries of their own, without which emptydir would be
// lost.
const char* PYTHON_ZIP =
    "import os, sys, zipfile\n"
    "method = zipfile.ZIP_DEFLATED if sys.argv[2] == 'deflated' else zipfile.ZIP_STORED\n"
    "with zipfile.ZipFile(sys.argv[1], 'w', method) as z:\n"
    "    for folder, dirs, files in sorted(os.walk('.')):\n"
    "        for d in sorted(dirs):\n"
    "            z.write(os.path.join(folder, d)[2:])\n"
    "        for f in sorted(files):\n"
    "            z.write(os.path.join(folder, f)[2:])\n";

}  // namespace

TEST(ExtractRealArchives, UnpackByteForByteWithTimes) {
  struct Maker {
    const char* what;
    std::string program;
    std::vector<std::string> probe;   // arguments that only show the version
    std::vector<std::string> args;    // run in the source folder; the archive is ../made.zip
    bool entries;                     // the source's top-level entries follow the arguments
  };
  std::string script = MakeTempFolder() + "/make_zip.py";
  WriteFile(script, std::string(PYTHON_ZIP));
  const std::vector<Maker> makers = {
      {"zip, deflated", "zip", {"-v"}, {"-q", "-r", "-X", "../made.zip"}, true},
      {"zip, stored", "zip", {"-v"}, {"-q", "-r", "-X", "-0", "../made.zip"}, true},
      {"7zz, deflated", "7zz", {"i"}, {"a", "-tzip", "-bd", "-bso0", "../made.zip"}, true},
      {"7zz, stored", "7zz", {"i"}, {"a", "-tzip", "-mx=0", "-bd", "-bso0", "../made.zip"}, true},
      {"Python zipfile, deflated", "python3", {"-V"}, {script, "../made.zip", "deflated"}, false},
      {"Python zipfile, stored", "python3", {"-V"}, {script, "../made.zip", "stored"}, false},
  };
  for (const Maker& maker : makers) {
    SCOPED_TRACE(maker.what);
    // A missing archiver fails the test rather than skipping it, but the others are still tried.
    if (!ProgramAvailable(maker.program, maker.probe)) {
      ADD_FAILURE() << maker.program << " is not available";
      continue;
    }
    // Made again for each archiver, since zip and 7zz add to an archive that already exists.
    std::string source = MakeSourceTree();
    std::vector<std::string> args = maker.args;
    if (maker.entries) {
      for (const std::string& entry : TopEntries(source)) args.push_back(entry);
    }
    ToolRun made = RunProgramIn(source, maker.program, args);
    // Ends the whole test, so later archivers are not tried after a failed one.
    ASSERT_EQ(made.exitCode, 0) << made.err;

    PrepareUnzip();
    UnzipRun run = RunUnzip(ReadFile(source + "/../made.zip"));
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_TRUE(run.boxes.empty());
    // Folders do not count: the six files give 6, whatever entries the archive has for emptydir,
    // text and nested.
    EXPECT_EQ(run.fileCount, SourceFiles().size());
    const auto& files = SourceFiles();
    for (size_t i = 0; i < files.size(); ++i) {
      std::string out = OnDriveC("OUT/" + files[i].name);
      EXPECT_EQ(ReadFile(out), files[i].content) << files[i].name;
      EXPECT_EQ(ModificationTime(out), SourceTime(i)) << files[i].name;
    }
    // No file lies in this folder, so only its own archive entry can have created it.
    EXPECT_TRUE(std::filesystem::is_directory(OnDriveC("OUT/emptydir")));
  }
}
