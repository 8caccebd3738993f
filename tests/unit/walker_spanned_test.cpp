// The walk over a disk-spanned set: drive A: holds one disk at a time (a
// folder with its label and its volume file), and answering the prompt
// for disk N puts disk N in the drive. Records that end at a volume's end
// are read on from the next disk's start; the walk ends at the first
// central directory header.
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

std::vector<std::string> DiskFolders;
std::vector<std::string> Prompts;

// "Please insert disk N in drive A:." puts disk N in the drive.
int ChangeDisk(WindowHandle, const char* text, const char*, uint32_t type) {
  Prompts.push_back(text);
  unsigned number = 0;
  if (sscanf(text, "Please insert disk %u in drive A:.", &number) == 1 && number >= 1 &&
      number <= DiskFolders.size()) {
    PosixMapDrive('A', DiskFolders[number - 1].c_str());
    return ANSWER_OK;
  }
  return (type & 0x0F) == MB_OKCANCEL_BUTTONS ? ANSWER_CANCEL : ANSWER_OK;
}

// Lays out the disks (volume files SETUP.ZIP, or SETUP.EXE with the first
// behind a stub stand-in) with disk 1 in the drive, and runs; the files
// named in existing are in C:\OUT before the run.
int RunSpanned(const std::vector<std::vector<uint8_t>>& volumes, bool exeVolumes,
               const std::vector<std::string>& existing = {}) {
  PrepareUnzip();
  for (const std::string& name : existing) PlaceFile("OUT/" + name, "was there");
  DiskFolders.clear();
  Prompts.clear();
  for (size_t i = 0; i < volumes.size(); ++i) {
    std::string disk = MakeTempFolder();
    WriteFile(disk + "/.windows-label", "PKBACK# 00" + std::to_string(i + 1) + "\n");
    std::vector<uint8_t> file;
    if (exeVolumes && i == 0) file.assign(STUB_STAND_IN_SIZE, 0xCC);   // only the first holds the program
    Append(file, volumes[i]);
    WriteFile(disk + (exeVolumes ? "/SETUP.EXE" : "/SETUP.ZIP"), file);
    DiskFolders.push_back(disk);
  }
  PosixMapDrive('A', DiskFolders[0].c_str());
  strcpy(ArchivePath, "A:\\SETUP.EXE");
  SpannedArchive = 1;
  ExeVolumes = exeVolumes ? 1 : 0;
  PosixSetMessageBoxHandler(ChangeDisk);
  int code = UnzipArchive();
  if (ArchiveFile != 0) PlatformClose(ArchiveFile);
  ArchiveFile = 0;
  SpannedArchive = ExeVolumes = 0;
  return code;
}

std::string ReadErrorOnDriveA(int code) {
  return "Error reading A:\\SETUP.EXE.  Possible cause: bad disk or file transfer error. <" + std::to_string(code) +
         ">";
}

std::string Content(const std::string& name) {
  if (name == "a.txt") return "on the first disk";
  if (name == "b.txt") return "on the second disk";
  return std::string(3000, 'c');
}

std::vector<uint8_t> Cat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) Append(all, p);
  return all;
}

}  // namespace

TEST(WalkerSpanned, RecordsAcrossDisks) {
  const std::vector<uint8_t> spanning = Bytes("PK\x07\x08");
  const std::vector<uint8_t> a = LocalRecord(Plain("a.txt", Content("a.txt")));
  const std::vector<uint8_t> b = LocalRecord(Plain("b.txt", Content("b.txt")));
  const std::vector<uint8_t> central = CentralRecord(Plain("a.txt", Content("a.txt")), 4);
  // A local header whose signature ends one disk: the next disk begins
  // with the 26 bytes after it.
  std::vector<uint8_t> bHead(b.begin(), b.begin() + 20);
  std::vector<uint8_t> bBody(b.begin() + ZIP_SIGNATURE_SIZE, b.end());
  std::vector<uint8_t> split = LocalRecord(Plain("c.txt", Content("c.txt")));
  std::vector<uint8_t> splitFirst(split.begin(), split.begin() + 1000);
  std::vector<uint8_t> splitRest(split.begin() + 1000, split.end());

  // A short deflate stream whose member's data runs on to the next disk,
  // where a local header lies inside it: that rest is read through, never
  // walked.
  ZipMember shortStream;
  shortStream.name = "c.txt";
  shortStream.content = Bytes(Content("c.txt"));
  shortStream.method = ZIP_METHOD_DEFLATED;
  std::vector<uint8_t> hiddenData = DeflateRaw(shortStream.content);
  hiddenData.resize(1000, 0);
  const size_t shortStreamHead = ZIP_SIGNATURE_SIZE + sizeof(LocalHeaderRecord) + shortStream.name.size() + 1000;
  Append(hiddenData, LocalRecord(Plain("hidden.txt", "smuggled in")));
  shortStream.data = hiddenData;
  std::vector<uint8_t> shortRecord = LocalRecord(shortStream);
  std::vector<uint8_t> shortFirst(shortRecord.begin(), shortRecord.begin() + shortStreamHead);
  std::vector<uint8_t> shortRest(shortRecord.begin() + shortStreamHead, shortRecord.end());

  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> volumes;
    bool exeVolumes;
    int code;
    std::vector<std::string> prompts;
    std::vector<std::string> files;   // unpacked below C:\OUT
    std::vector<std::string> existing = {};   // in C:\OUT before, kept by No
  };
  const std::string disk2 = "Please insert disk 2 in drive A:.";
  const std::vector<Case> cases = {
      {"a signature on the next disk", {Cat({spanning, a}), Cat({b, central, Bytes("not read")})}, false,
       RUN_COMPLETED, {disk2}, {"a.txt", "b.txt"}},
      {"volumes that are programs", {Cat({spanning, a}), Cat({b, central})}, true, RUN_COMPLETED, {disk2},
       {"a.txt", "b.txt"}},
      {"a local header begun on one disk is read whole from the next", {Cat({spanning, a, bHead}), Cat({bBody, central})},
       false, RUN_COMPLETED, {disk2}, {"a.txt", "b.txt"}},
      {"member data running on to the next disk", {Cat({spanning, splitFirst}), Cat({splitRest, central})}, false,
       RUN_COMPLETED, {disk2}, {"c.txt"}},
      {"the walk ends at the first central directory header", {Cat({spanning, a, central, Bytes("garbage")})},
       false, RUN_COMPLETED, {}, {"a.txt"}},
      {"signature short on the next disk too", {Cat({spanning, a}), Bytes("PK")}, false, UNWIND_FAILED,
       {disk2, ReadErrorOnDriveA(READ_ERROR_SIGNATURE_NEXT_VOLUME)}, {"a.txt"}},
      {"local header short on the next disk too", {Cat({spanning, a, bHead}), bHead}, false, UNWIND_FAILED,
       {disk2, ReadErrorOnDriveA(READ_ERROR_LOCAL_HEADER_NEXT_VOLUME)}, {"a.txt"}},
      {"the next disk refused", {Cat({spanning, a})}, false, UNWIND_FAILED, {disk2}, {"a.txt"}},
      {"the rest of a short stream's data on the next disk holds a local header",
       {Cat({spanning, shortFirst}), Cat({shortRest, central})}, false, RUN_COMPLETED, {disk2}, {"c.txt"}},
      {"a member passed over whose data runs on to the next disk", {Cat({spanning, splitFirst}), Cat({splitRest, b, central})},
       false, RUN_COMPLETED, {"File C:\\OUT\\c.txt already exists.  Overwrite file?", disk2}, {"b.txt"}, {"c.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int code = RunSpanned(c.volumes, c.exeVolumes, c.existing);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Prompts, c.prompts);
    for (const std::string& f : c.files) EXPECT_EQ(ReadFile(OnDriveC("OUT/" + f)), Bytes(Content(f))) << f;
    for (const std::string& f : c.existing) EXPECT_EQ(ReadFile(OnDriveC("OUT/" + f)), Bytes("was there")) << f;
    EXPECT_FALSE(FileExists(OnDriveC("OUT/hidden.txt")));
  }
}
