// The copy of stored data moves runs of bytes at once; what the run does
// around it must stay what a copy of one byte at a time did: the same
// reads of the archive, the same 2048-byte writes, each followed by the
// cancellation check, and the same state at each check. Every check's
// view (bytes handed on, compressed bytes not yet read, bytes left in the
// input block, bytes staged) is compared with a model of the byte-by-byte
// copy, for members whose data ends exactly at an input or staging block
// boundary, data that runs on to the next disk of a spanned set in the
// middle of a block or at a block's end, and encrypted data.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "platform/posix/posix_hooks.h"
#include "support/unzip_support.h"

namespace {

// What the run looks like at one cancellation check.
struct CheckView {
  uint32_t bytesDone;
  uint32_t unread;      // CurrentLocalHeader.CompressedSize: data not yet read
  int32_t available;    // InputAvailable
  int32_t staged;       // StagedCount

  bool operator==(const CheckView& other) const {
    return bytesDone == other.bytesDone && unread == other.unread && available == other.available &&
           staged == other.staged;
  }
};

void PrintTo(const CheckView& v, std::ostream* os) {
  *os << "{done " << v.bytesDone << ", unread " << v.unread << ", available " << v.available << ", staged "
      << v.staged << "}";
}

std::vector<CheckView> Checks;

int RecordCheck(PendingMessage*) {
  Checks.push_back({BytesDone, CurrentLocalHeader.CompressedSize, InputAvailable, StagedCount});
  return 0;
}

// The input blocks the archive input delivers for data bytes of a member
// of which onFirstDisk lie on the disk where the data starts (all of them
// when the set is not spanned): blocks of up to 2048 bytes; a read that
// comes short at the disk's end delivers what it got, and the next
// comes from the next disk, where one that got nothing reads again.
std::vector<uint32_t> InputBlocks(uint32_t data, uint32_t onFirstDisk) {
  std::vector<uint32_t> blocks;
  bool switched = false;
  for (uint32_t left = data; left > 0;) {
    uint32_t want = left < IO_BLOCK_SIZE ? left : IO_BLOCK_SIZE;
    uint32_t got = want;
    if (!switched && onFirstDisk < want) {
      switched = true;
      if (onFirstDisk != 0) got = onFirstDisk;
    } else if (!switched) {
      onFirstDisk -= want;
    }
    blocks.push_back(got);
    left -= got;
  }
  return blocks;
}

// The checks of a copy of one byte at a time from those blocks: one after
// each full staging block, counted as progress before it is written, and
// one after the last, partial block.
std::vector<CheckView> ByteByByteChecks(const std::vector<uint32_t>& blocks, uint32_t data) {
  std::vector<CheckView> checks;
  uint32_t unread = data;
  uint32_t done = 0;
  int32_t available = 0;
  int32_t staged = 0;
  size_t next = 0;
  for (;;) {
    if (available == 0) {
      if (next == blocks.size()) break;
      available = static_cast<int32_t>(blocks[next]);
      unread -= blocks[next++];
    }
    --available;
    if (++staged == static_cast<int32_t>(IO_BLOCK_SIZE)) {
      done += IO_BLOCK_SIZE;
      checks.push_back({done, unread, available, staged});
      staged = 0;
    }
  }
  if (staged > 0) checks.push_back({done, unread, 0, staged});
  return checks;
}

ZipMember StoredNoise(const std::string& name, uint32_t size) {
  ZipMember m;
  m.name = name;
  m.content.resize(size);
  uint32_t state = 0x9E3779B9u ^ size;
  for (uint8_t& byte : m.content) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return m;
}

// ---- Spanned sets: drive A: holds one disk at a time ------------------------

std::vector<std::string> DiskFolders;

int ChangeDisk(WindowHandle, const char* text, const char*, uint32_t) {
  unsigned number = 0;
  if (sscanf(text, "Please insert disk %u in drive A:.", &number) == 1 && number >= 1 &&
      number <= DiskFolders.size()) {
    PosixMapDrive('A', DiskFolders[number - 1].c_str());
  }
  return ANSWER_OK;
}

// The volume files SETUP.ZIP of a set on the disks, disk 1 in the drive;
// the run's code.
int RunSpanned(const std::vector<std::vector<uint8_t>>& volumes) {
  DiskFolders.clear();
  for (size_t i = 0; i < volumes.size(); ++i) {
    std::string disk = MakeTempFolder();
    WriteFile(disk + "/.windows-label", "PKBACK# 00" + std::to_string(i + 1) + "\n");
    WriteFile(disk + "/SETUP.ZIP", volumes[i]);
    DiskFolders.push_back(disk);
  }
  PosixMapDrive('A', DiskFolders[0].c_str());
  strcpy(ArchivePath, "A:\\SETUP.EXE");
  SpannedArchive = 1;
  ExeVolumes = 0;
  PosixSetMessageBoxHandler(ChangeDisk);
  int code = UnzipArchive();
  if (ArchiveFile != 0) PlatformClose(ArchiveFile);
  ArchiveFile = 0;
  SpannedArchive = 0;
  return code;
}

void Watch() {
  Checks.clear();
  PosixSetMessageSource(RecordCheck);
}

void StopWatching() { PosixSetMessageSource(nullptr); }

}  // namespace

TEST(StoredCopy, DataEndingAtBlockBoundariesChecksAsByteByByte) {
  const uint32_t sizes[] = {1, 2047, 2048, 2049, 4095, 4096, 4097, 3 * 2048, 10000};
  for (uint32_t size : sizes) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    PrepareUnzip();
    ZipMember m = StoredNoise("a.bin", size);
    Watch();
    UnzipRun run = RunUnzip(BuildZip({m}));
    StopWatching();
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(ReadFile(OnDriveC("OUT/a.bin")), m.content);
    EXPECT_EQ(run.bytesDone, size / IO_BLOCK_SIZE * IO_BLOCK_SIZE);
    EXPECT_EQ(Checks, ByteByByteChecks(InputBlocks(size, size), size));
  }
}

// The traditional cipher's 12-byte header is read before the data; the
// data is decrypted block by block as it arrives and copied in runs.
TEST(StoredCopy, EncryptedDataChecksAsByteByByte) {
  const uint32_t sizes[] = {2048, 2049, 5000};
  for (uint32_t size : sizes) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    PrepareUnzip();
    UsePassword("pw");
    ZipMember m = StoredNoise("secret.bin", size);
    m.password = "pw";
    Watch();
    UnzipRun run = RunUnzip(BuildZip({m}));
    StopWatching();
    UsePassword("");
    EXPECT_EQ(run.code, RUN_COMPLETED);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(ReadFile(OnDriveC("OUT/secret.bin")), m.content);
    EXPECT_EQ(Checks, ByteByByteChecks(InputBlocks(size, size), size));
  }
}

// The member's data runs on to disk 2 after onFirstDisk of its bytes: in
// the middle of an input block and of a staging block, at the end of an
// input block that is also a staging block's end, and one byte before or
// after one.
TEST(StoredCopy, DataRunningOnToTheNextDiskChecksAsByteByByte) {
  const uint32_t size = 7000;
  const uint32_t onFirstDisks[] = {0, 1, 1000, 2047, 2048, 2049, 4096, 6999};
  for (uint32_t onFirstDisk : onFirstDisks) {
    SCOPED_TRACE(std::to_string(onFirstDisk) + " bytes on the first disk");
    PrepareUnzip();
    ZipMember m = StoredNoise("c.bin", size);
    std::vector<uint8_t> record = LocalRecord(m);
    size_t head = ZIP_SIGNATURE_SIZE + sizeof(LocalHeaderRecord) + m.name.size();
    std::vector<uint8_t> first = Bytes("PK\x07\x08");
    first.insert(first.end(), record.begin(), record.begin() + static_cast<long>(head + onFirstDisk));
    std::vector<uint8_t> second(record.begin() + static_cast<long>(head + onFirstDisk), record.end());
    Append(second, CentralRecord(m, 4));
    Watch();
    int code = RunSpanned({first, second});
    StopWatching();
    EXPECT_EQ(code, RUN_COMPLETED);
    EXPECT_EQ(ReadFile(OnDriveC("OUT/c.bin")), m.content);
    EXPECT_EQ(Checks, ByteByByteChecks(InputBlocks(size, onFirstDisk), size));
  }
}
