// The host's file layer: reads through the read-ahead block give the bytes,
// counts and positions that unbuffered reads and seeks give (across block
// boundaries, seeks inside and outside the block, at and past the end, a
// reopened descriptor); writes are gathered into blocks and reach the file
// at the latest when the core flushes it at the member's end; a write the
// system refuses (a file-size limit in a child process) is reported as the
// member's write error and leaves a prefix of the member on disk; and a
// whole member costs one system call per block, not per 2048 bytes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "platform/posix/posix_hooks.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"

namespace {

constexpr uint32_t BLOCK = POSIX_READ_AHEAD_SIZE;
constexpr uint32_t FILE_SIZE = 3 * BLOCK + 100;

std::vector<uint8_t> Numbered(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + i / 509);
  return bytes;
}

struct ReadFixture {
  std::vector<uint8_t> content = Numbered(FILE_SIZE);
  std::string path = MakeTempFolder() + "/input.bin";
  FileHandle file = 0;
  ReadFixture() {
    WriteFile(path, content);
    file = PlatformOpenRead(path.c_str());
  }
  ~ReadFixture() { PlatformClose(file); }
};

enum class Op { Read, SeekStart, SeekCurrent };

struct Step {
  Op op;
  int64_t argument;     // bytes to read, or the seek's offset
  int32_t result;       // what the call gives
  uint32_t reads;       // system reads and seeks since the open
  uint32_t seeks;
};

// Reads check their bytes against the file at the position the model keeps.
TEST(PosixFiles, ReadAheadServesReadsAndSeeksInsideItsBlock) {
  const int32_t B = static_cast<int32_t>(BLOCK);
  const std::vector<Step> steps = {
      {Op::Read, 2048, 2048, 1, 0},                 // one system read fills the block
      {Op::Read, 2048, 2048, 1, 0},
      {Op::SeekCurrent, 10000, 14096, 1, 0},        // forward inside the block
      {Op::SeekStart, 100, 100, 1, 0},              // back inside it
      {Op::Read, B, B, 2, 0},                       // the rest of the block, then the next one
      {Op::SeekStart, B + 50, B + 50, 2, 0},        // inside the second block
      {Op::SeekCurrent, -(B + 50), 0, 2, 1},        // back out of it: the file is sought
      {Op::Read, 2 * B + 7, 2 * B + 7, 3, 1},       // a long read goes straight to the caller
      {Op::Read, 1, 1, 4, 1},
      {Op::SeekStart, FILE_SIZE - 10, FILE_SIZE - 10, 4, 2},
      {Op::Read, 2048, 10, 5, 2},                   // the end: what is left
      {Op::Read, 2048, 0, 6, 2},                    // then nothing
      {Op::SeekCurrent, 0, FILE_SIZE, 6, 2},
      {Op::SeekStart, FILE_SIZE + 5, FILE_SIZE + 5, 6, 3},   // past the end, as lseek allows
      {Op::Read, 1, 0, 7, 3},
      {Op::SeekCurrent, -(FILE_SIZE + 6), FILE_ERROR, 7, 4},  // before the start: refused
      {Op::SeekCurrent, 0, FILE_SIZE + 5, 7, 4},             // and the position kept
      {Op::SeekStart, -1, FILE_ERROR, 7, 5},
  };
  ReadFixture input;
  PosixFileCallCounts start = PosixFileSystemCalls();
  int64_t position = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (step.op == Op::Read) {
      std::vector<uint8_t> buffer(static_cast<size_t>(step.argument));
      int32_t got = PlatformRead(input.file, buffer.data(), static_cast<uint32_t>(step.argument));
      ASSERT_EQ(got, step.result);
      std::vector<uint8_t> expected(input.content.begin() + std::min<int64_t>(position, FILE_SIZE),
                                    input.content.begin() + std::min<int64_t>(position + got, FILE_SIZE));
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + got), expected);
      position += got;
    } else {
      int origin = step.op == Op::SeekStart ? SEEK_FROM_START : SEEK_FROM_CURRENT;
      ASSERT_EQ(PlatformSeek(input.file, static_cast<int32_t>(step.argument), origin), step.result);
      if (step.result != FILE_ERROR) position = step.result;
    }
    PosixFileCallCounts now = PosixFileSystemCalls();
    EXPECT_EQ(now.reads - start.reads, step.reads);
    EXPECT_EQ(now.seeks - start.seeks, step.seeks);
  }
}

// A long random walk of reads and seeks of every size around the block
// size gives exactly what reads and seeks of the file itself give.
TEST(PosixFiles, ReadsAndSeeksAgreeWithTheFileItself) {
  ReadFixture input;
  std::mt19937 random(20240506);
  const uint32_t sizes[] = {0, 1, 3, 26, 2047, 2048, 2049, BLOCK - 1, BLOCK, BLOCK + 1, 2 * BLOCK + 3};
  int64_t position = 0;
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE("operation " + std::to_string(i) + " at " + std::to_string(position));
    uint32_t pick = random() % 4;
    if (pick < 2) {
      uint32_t count = sizes[random() % (sizeof(sizes) / sizeof(sizes[0]))];
      std::vector<uint8_t> buffer(count + 1);
      int64_t left = std::max<int64_t>(0, FILE_SIZE - position);
      int32_t expected = static_cast<int32_t>(std::min<int64_t>(count, left));
      ASSERT_EQ(PlatformRead(input.file, buffer.data(), count), expected);
      if (expected > 0) {
        ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + expected, input.content.begin() + position));
      }
      position += expected;
    } else {
      int32_t offset = static_cast<int32_t>(random() % (FILE_SIZE + 200)) - 100;
      bool fromStart = pick == 2;
      if (!fromStart) offset -= static_cast<int32_t>(position) / 2;
      int64_t target = fromStart ? offset : position + offset;
      int32_t expected = target < 0 ? FILE_ERROR : static_cast<int32_t>(target);
      ASSERT_EQ(PlatformSeek(input.file, offset, fromStart ? SEEK_FROM_START : SEEK_FROM_CURRENT), expected);
      if (target >= 0) position = target;
    }
  }
}

// A volume switch closes one file and opens the next, which the system
// may give the same descriptor: the new file is read from its start.
TEST(PosixFiles, ReopenedDescriptorReadsTheNewFileFromItsStart) {
  std::string folder = MakeTempFolder();
  std::vector<uint8_t> first = Numbered(5000), second(5000, 0x5A);
  WriteFile(folder + "/1.zip", first);
  WriteFile(folder + "/2.zip", second);
  FileHandle file = PlatformOpenRead((folder + "/1.zip").c_str());
  uint8_t buffer[100];
  ASSERT_EQ(PlatformRead(file, buffer, 100), 100);
  PlatformClose(file);
  FileHandle next = PlatformOpenRead((folder + "/2.zip").c_str());
  EXPECT_EQ(next, file);
  ASSERT_EQ(PlatformRead(next, buffer, 100), 100);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 100), std::vector<uint8_t>(100, 0x5A));
  EXPECT_EQ(PlatformSeek(next, 0, SEEK_FROM_CURRENT), 100);
  PlatformClose(next);
}

std::vector<uint8_t> WriteInBlocksOf2048(FileHandle file, const std::vector<uint8_t>& data) {
  for (size_t at = 0; at < data.size(); at += IO_BLOCK_SIZE) {
    uint32_t count = static_cast<uint32_t>(std::min<size_t>(IO_BLOCK_SIZE, data.size() - at));
    EXPECT_EQ(PlatformWrite(file, data.data() + at, count), static_cast<int32_t>(count));
  }
  return data;
}

// The file being written holds what does not fill a block until it is
// flushed; a second file created meanwhile writes straight through, so
// that nothing of one file waits in the other's block.
TEST(PosixFiles, WritesAreGatheredIntoBlocksUntilTheFlush) {
  std::string folder = MakeTempFolder();
  // Three whole blocks and a part of a fourth.
  std::vector<uint8_t> data = Numbered(3 * POSIX_WRITE_BEHIND_SIZE + 1696);
  PosixFileCallCounts start = PosixFileSystemCalls();
  FileHandle file = PlatformCreate((folder + "/out.bin").c_str());
  WriteInBlocksOf2048(file, data);
  EXPECT_EQ(PosixFileSystemCalls().writes - start.writes, 3u);
  EXPECT_EQ(ReadFile(folder + "/out.bin").size(), 3 * POSIX_WRITE_BEHIND_SIZE);

  FileHandle other = PlatformCreate((folder + "/other.bin").c_str());
  std::vector<uint8_t> small = WriteInBlocksOf2048(other, Numbered(3000));
  EXPECT_EQ(PosixFileSystemCalls().writes - start.writes, 5u);
  EXPECT_EQ(ReadFile(folder + "/other.bin"), small);
  EXPECT_EQ(PlatformFlushFile(other), 1);
  PlatformClose(other);

  EXPECT_EQ(PlatformFlushFile(file), 1);
  EXPECT_EQ(PosixFileSystemCalls().writes - start.writes, 6u);
  EXPECT_EQ(ReadFile(folder + "/out.bin"), data);
  EXPECT_EQ(PlatformFlushFile(file), 1);   // nothing left to hand on
  EXPECT_EQ(PosixFileSystemCalls().writes - start.writes, 6u);
  PlatformClose(file);
}

// Setting the time hands on what is held first, so that no later write
// moves the time; closing hands on the rest without a flush.
TEST(PosixFiles, TimeAndCloseHandOnHeldBytes) {
  std::string folder = MakeTempFolder();
  std::vector<uint8_t> data = Numbered(5000);
  FileHandle timed = PlatformCreate((folder + "/timed.bin").c_str());
  WriteInBlocksOf2048(timed, data);
  PlatformSetFileTime(timed, FIXTURE_DOS_DATE, FIXTURE_DOS_TIME);
  PlatformClose(timed);
  EXPECT_EQ(ReadFile(folder + "/timed.bin"), data);
  EXPECT_EQ(ModificationTime(folder + "/timed.bin"), LocalTime(2024, 5, 6, 11, 17, 56));

  FileHandle closed = PlatformCreate((folder + "/closed.bin").c_str());
  WriteInBlocksOf2048(closed, data);
  PlatformClose(closed);
  EXPECT_EQ(ReadFile(folder + "/closed.bin"), data);
}

// Times set one after the other, the same one again after another and
// one a second step (two seconds) apart: each file has its own.
TEST(PosixFiles, EachFileGetsItsOwnTime) {
  struct Stamp {
    uint16_t date, time;
    time_t expected;
  };
  const uint16_t summer = ((2023 - 1980) << 9) | (7 << 5) | 1;
  const std::vector<Stamp> stamps = {
      {FIXTURE_DOS_DATE, FIXTURE_DOS_TIME, LocalTime(2024, 5, 6, 11, 17, 56)},
      {summer, 0, LocalTime(2023, 7, 1, 0, 0, 0)},
      {FIXTURE_DOS_DATE, FIXTURE_DOS_TIME, LocalTime(2024, 5, 6, 11, 17, 56)},
      {FIXTURE_DOS_DATE, FIXTURE_DOS_TIME + 1, LocalTime(2024, 5, 6, 11, 17, 58)},
  };
  std::string folder = MakeTempFolder();
  for (size_t i = 0; i < stamps.size(); ++i) {
    std::string path = folder + "/" + std::to_string(i);
    FileHandle file = PlatformCreate(path.c_str());
    PlatformSetFileTime(file, stamps[i].date, stamps[i].time);
    PlatformClose(file);
    EXPECT_EQ(ModificationTime(path), stamps[i].expected) << i;
  }
}

ZipMember StoredMember(const std::string& name, uint32_t size) {
  ZipMember m;
  m.name = name;
  m.content = Pattern(size);
  return m;
}

// One run of the members in a child process whose files may not grow past
// limit bytes (the writes beyond fail with EFBIG, SIGXFSZ ignored). The
// run's code and its boxes' texts come back through a pipe.
std::vector<std::string> RunUnderFileSizeLimit(const std::vector<ZipMember>& members, rlim_t limit) {
  std::vector<uint8_t> zip = BuildZip(members);
  std::vector<uint8_t> file(STUB_STAND_IN_SIZE, 0xCC);
  Append(file, zip);
  WriteFile(OnDriveC("SETUP.EXE"), file);   // before the limit applies
  int channel[2];
  if (pipe(channel) != 0) return {"no pipe"};
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit size = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    SfxHeader.TotalSize = static_cast<uint32_t>(zip.size());
    OpenArchive();
    std::string report = std::to_string(UnzipArchive());
    for (const RecordedBox& box : RecordedBoxes) report += "\n" + box.text;
    ssize_t sent = write(channel[1], report.data(), report.size());
    _exit(sent == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  close(channel[1]);
  std::string report;
  char chunk[512];
  for (ssize_t got; (got = read(channel[0], chunk, sizeof(chunk))) > 0;) report.append(chunk, static_cast<size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"child failed"};
  std::vector<std::string> lines;
  for (size_t at = 0; at <= report.size();) {
    size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    lines.push_back(report.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Wherever the system stops taking bytes (inside a block handed on while
// the member is written, in the tail handed on at the member's end, in a
// member shorter than a block, on the first byte), the run ends with the
// member's write error and the file holds the first limit bytes of the
// member; an earlier member that fits is complete.
TEST(PosixFiles, RefusedWriteIsTheMembersWriteErrorAndLeavesAPrefix) {
  struct Case {
    const char* what;
    std::vector<uint32_t> sizes;   // the last member is the one that fails
    rlim_t limit;
  };
  const std::vector<Case> cases = {
      {"inside the second block", {100000}, 40000},
      {"in the tail at the end", {70000}, 69000},
      {"a member shorter than a block", {3000}, 1000},
      {"the first byte", {10}, 0},
      {"after a member that fits", {3000, 100000}, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    OverwriteDefault = 1;
    std::vector<ZipMember> members;
    for (size_t i = 0; i < c.sizes.size(); ++i) members.push_back(StoredMember("m" + std::to_string(i) + ".bin", c.sizes[i]));
    std::string failing = members.back().name;
    std::vector<std::string> report = RunUnderFileSizeLimit(members, c.limit);
    EXPECT_EQ(report, (std::vector<std::string>{
                          std::to_string(UNWIND_FAILED),
                          "Error writing to C:\\OUT\\" + failing + ".  Possible cause: disk full."}));
    const std::vector<uint8_t>& content = members.back().content;
    EXPECT_EQ(ReadFile(OnDriveC("OUT/" + failing)),
              std::vector<uint8_t>(content.begin(), content.begin() + static_cast<long>(c.limit)));
    for (size_t i = 0; i + 1 < members.size(); ++i) {
      EXPECT_EQ(ReadFile(OnDriveC("OUT/" + members[i].name)), members[i].content);
    }
  }
}

// A stored member of a million bytes, unpacked and tested: one system
// write per write-behind block (none when tested: the test's output is a
// sink) and one system read per read-ahead block of the archive, where
// 2048-byte calls would take almost 500 of each.
TEST(PosixFiles, MemberCostsOneSystemCallPerBlock) {
  constexpr uint32_t SIZE = 1000000;
  for (bool testing : {false, true}) {
    SCOPED_TRACE(testing ? "test" : "extract");
    PrepareUnzip();
    PosixSetDiscardOutput(testing);
    std::vector<uint8_t> zip = BuildZip({StoredMember("big.bin", SIZE)});
    PosixFileCallCounts start = PosixFileSystemCalls();
    UnzipRun run = RunUnzip(zip);
    PosixFileCallCounts end = PosixFileSystemCalls();
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_EQ(end.writes - start.writes, testing ? 0 : (SIZE + POSIX_WRITE_BEHIND_SIZE - 1) / POSIX_WRITE_BEHIND_SIZE);
    // From the ZIP data's start (one seek) to the end record, block by block.
    EXPECT_EQ(end.reads - start.reads, (zip.size() + BLOCK - 1) / BLOCK);
    EXPECT_EQ(end.seeks - start.seeks, 1u);
    if (!testing) {
      EXPECT_EQ(ReadFile(OnDriveC("OUT/big.bin")), Pattern(SIZE));
    }
  }
}

}  // namespace
