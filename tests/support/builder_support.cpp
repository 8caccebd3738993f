// Implementation of the build tests' support: the fake stub, the tool's
// runs and the record walker.
#include "support/builder_support.h"

#include "support/unzip_support.h"

#include <utime.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/byte_order.h"
#include "common/recovery.h"
#include "common/zip_format.h"
#include "platform/posix/posix_hooks.h"
#include "startup/envelope.h"
#include "support/host_fixture.h"
#include "support/header_record.h"

// Makes self-extracting files without the tool, checks files by walking their ZIP records, and
// supplies test data, folder trees and process runs. WrapOnFakeStub puts a trailer and an archive
// behind the fake stub; WalkZip tells it which offsets to move, and ExpectedEnvelopeCrc completes
// the header. OpenBuiltFile copies a file's header over the global SfxHeader and then runs the
// program's own OpenEnvelope. SwapDisksOnPrompt has to come before any run whose disk prompts it
// should answer, and its folder stays in force until the next call.
std::vector<uint8_t> FakeStubImage() {
  std::vector<uint8_t> image(FAKE_STUB_SIZE, 0);
  image[0] = 'M';
  image[1] = 'Z';
  PutLe32(image.data() + PE_HEADER_OFFSET_FIELD, FAKE_STUB_PE_OFFSET);
  std::memcpy(image.data() + FAKE_STUB_PE_OFFSET, "PE\0\0", 4);
  const uint8_t marker[SFX_MARKER_SIZE] = {SFX_MARKER_BYTES};
  std::memcpy(image.data() + FAKE_STUB_HEADER_OFFSET, marker, SFX_MARKER_SIZE);
  return image;
}

std::string WriteFakeStub(const std::string& folder) {
  std::string path = folder + "/stub.exe";
  WriteFile(path, FakeStubImage());
  return path;
}

ToolRun RunFardelSfx(const std::vector<std::string>& args) { return RunProgram(FARDEL_BINARY_DIR "/fardel-sfx", args); }

int StartFardelSfx(const std::vector<std::string>& args) { return StartProgramQuietly(FARDEL_BINARY_DIR "/fardel-sfx", args); }

bool HasFileOpenBelow(int process, const std::string& folder) {
  std::error_code failure;
  // The process may end or close descriptors during the loop, so errors go to failure instead of
  // being thrown; a vanished process gives false.
  for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(process) + "/fd", failure), end;
       !failure && entry != end; entry.increment(failure)) {
    std::error_code unreadable;
    std::string target = std::filesystem::read_symlink(entry->path(), unreadable).string();
    // The added slash keeps /tmp/ab/x from counting as below /tmp/a. The kernel's link targets are
    // absolute paths, so folder must be one too.
    if (!unreadable && target.rfind(folder + "/", 0) == 0) return true;
  }
  return false;
}

bool RunPython(const std::string& script) {
  std::string folder = MakeTempFolder();
  WriteFile(folder + "/script.py", script);
  ToolRun run = RunProgram("python3", {folder + "/script.py"});
  if (run.exitCode != 0) ADD_FAILURE() << "python3 failed:\n" << run.err;
  return run.exitCode == 0;
}

// Empty lines inside the text are kept, but a final line end adds none: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Reads at the fixed offset 0x200 without a size check, so the file needs at least 0x22C bytes.
SfxHeaderRecord HeaderOf(const std::vector<uint8_t>& file) {
  return GetHeaderRecord(file.data() + FAKE_STUB_HEADER_OFFSET);
}

// ZipStart is taken from the file itself, so the header must already be written there, and start
// must not exceed ZipStart or the length wraps.
uint32_t ExpectedEnvelopeCrc(const std::vector<uint8_t>& file, size_t start) {
  std::vector<uint8_t> covered(file.begin(), file.begin() + HeaderOf(file).ZipStart);
  std::memset(covered.data() + FAKE_STUB_HEADER_OFFSET + SFX_CRC_FIELD_OFFSET, 0, 4);
  return uint32_t(crc32(0L, covered.data() + start, uInt(covered.size() - start)));
}

namespace {

// The closing zero is written for an empty text too, so five empty texts make a five-byte trailer
// and ZipStart becomes 0x405.
void AppendText(std::vector<uint8_t>& to, const std::string& text) {
  to.insert(to.end(), text.begin(), text.end());
  to.push_back(0);
}

// Moves every offset the archive's records hold by shift; gives the walk
// of the archive as it was.
WalkedZip MoveOffsets(std::vector<uint8_t>& zip, uint32_t shift) {
  WalkedZip walked = WalkZip(zip, 0);
  EXPECT_TRUE(walked.complete);
  for (uint32_t at : walked.centralAt) {
    uint8_t* field = zip.data() + at + CENTRAL_LOCAL_OFFSET;
    PutLe32(field, GetLe32(field) + shift);
  }
  // Without a complete walk endRecordAt may still be 0, and the write would land in the archive's
  // first bytes.
  if (walked.complete) {
    uint8_t* central = zip.data() + walked.endRecordAt + END_CENTRAL_OFFSET;
    PutLe32(central, GetLe32(central) + shift);
  }
  return walked;
}

}  // namespace

std::vector<uint8_t> WrapOnFakeStub(const std::vector<uint8_t>& zip, const WrappedTexts& texts, uint32_t flags) {
  std::vector<uint8_t> file = FakeStubImage();
  SfxHeaderRecord header = HeaderOf(file);
  header.TrailerStart = uint32_t(file.size());
  const std::string reserved;
  for (const std::string* text : {&texts.folder, &reserved, &texts.message, &texts.title, &texts.info}) {
    AppendText(file, *text);
  }
  header.ZipStart = uint32_t(file.size());
  std::vector<uint8_t> moved = zip;
  WalkedZip walked = MoveOffsets(moved, header.ZipStart);
  // The walk was made from offset 0 of the bare archive, so its position needs ZipStart added.
  header.EndRecordOffset = header.ZipStart + walked.endRecordAt;
  header.TotalSize = 0;
  header.Flags = flags;
  for (const WalkedMember& member : walked.members) {
    header.TotalSize += member.unpackedSize;
    if (member.flags & ZIP_FLAG_ENCRYPTED) header.Flags |= SFX_FLAG_PASSWORD;
  }
  header.CompleteMark = SFX_COMPLETE;
  // Written twice: the CRC covers the header and finds its range through the stored ZipStart, so
  // all other fields must be in place first. The second write adds the CRC, whose own field counts
  // as zeros.
  PutHeaderRecord(header, file.data() + FAKE_STUB_HEADER_OFFSET);
  header.EnvelopeCrc = ExpectedEnvelopeCrc(file, 0);
  PutHeaderRecord(header, file.data() + FAKE_STUB_HEADER_OFFSET);
  file.insert(file.end(), moved.begin(), moved.end());
  return file;
}

namespace {

bool Has(const std::vector<uint8_t>& file, uint64_t at, uint64_t size) {
  // Testing at first keeps the subtraction from wrapping: with 100 bytes, at 101 fails before 100
  // - 101 is formed.
  return at <= file.size() && size <= file.size() - at;
}

}  // namespace

WalkedZip WalkZip(const std::vector<uint8_t>& file, uint32_t zipStart) {
  WalkedZip walked{};
  // 64 bits wide, so a huge packed size moves past the file's end instead of wrapping back, and
  // the loop stops.
  uint64_t at = zipStart;
  while (Has(file, at, ZIP_SIGNATURE_SIZE)) {
    const uint8_t* record = file.data() + at;
    uint32_t signature = GetLe32(record);
    if (signature == ZIP_LOCAL_HEADER_SIGNATURE && Has(file, at, LOCAL_HEADER_SIZE)) {
      WalkedMember member{uint32_t(at), "", GetLe16(record + LOCAL_FLAGS), GetLe16(record + LOCAL_METHOD),
                          GetLe16(record + LOCAL_TIME), GetLe16(record + LOCAL_DATE), GetLe32(record + LOCAL_CRC),
                          GetLe32(record + LOCAL_COMPRESSED_SIZE), GetLe32(record + LOCAL_UNCOMPRESSED_SIZE)};
      uint16_t nameLength = GetLe16(record + LOCAL_NAME_LENGTH);
      if (!Has(file, at + LOCAL_HEADER_SIZE, nameLength)) break;
      member.name.assign(reinterpret_cast<const char*>(record + LOCAL_HEADER_SIZE), nameLength);
      // Uses the local header's packed size even when a data descriptor follows. A member whose
      // data runs past the end is still listed; the next Has ends the walk.
      at += LOCAL_HEADER_SIZE + nameLength + GetLe16(record + LOCAL_EXTRA_LENGTH) + member.packedSize;
      if (member.flags & ZIP_FLAG_DATA_DESCRIPTOR) at += DATA_DESCRIPTOR_SIZE;
      walked.members.push_back(member);
    } else if (signature == ZIP_CENTRAL_HEADER_SIGNATURE && Has(file, at, CENTRAL_RECORD_SIZE)) {
      walked.centralAt.push_back(uint32_t(at));
      walked.centralOffsets.push_back(GetLe32(record + CENTRAL_LOCAL_OFFSET));
      at += CENTRAL_RECORD_SIZE + GetLe16(record + CENTRAL_NAME_LENGTH) + GetLe16(record + CENTRAL_EXTRA_LENGTH) +
            GetLe16(record + CENTRAL_COMMENT_LENGTH);
    } else if (signature == ZIP_END_RECORD_SIGNATURE && Has(file, at, END_RECORD_TOTAL_SIZE)) {
      walked.endRecordAt = uint32_t(at);
      walked.centralOffset = GetLe32(record + END_CENTRAL_OFFSET);
      walked.commentLength = GetLe16(record + END_COMMENT_LENGTH);
      // Bytes after the comment, or a comment cut short, leave complete false although the end
      // record's fields are filled in.
      walked.complete = at + END_RECORD_TOTAL_SIZE + walked.commentLength == file.size();
      break;
    } else {
      break;
    }
  }
  return walked;
}

int OpenBuiltFile(const std::string& path) {
  SfxHeaderRecord record{};
  EXPECT_TRUE(ReadHeaderRecord(path, &record)) << path;
  memcpy(const_cast<SfxHeaderRecord*>(&SfxHeader), &record, sizeof(record));
  RecoveryContext context;
  // Unwinding comes back here with its code, so OpenEnvelope runs just on the first pass, while
  // LeaveRecoveryPoint is reached either way.
  int code = ESTABLISH_RECOVERY_POINT(context);
  if (code == RUN_COMPLETED) OpenEnvelope();
  LeaveRecoveryPoint(&context);
  return code;
}

namespace {

std::string SwappedSet;

int SwapDisks(WindowHandle, const char* text, const char* caption, uint32_t type) {
  RecordedBoxes.push_back({text, caption, type});
  int number = 0;
  // Other boxes are recorded but leave the drive mapping alone. Disk 2 in the prompt maps A: to
  // the set's disk2 folder.
  if (std::sscanf(text, "Please insert disk %d in drive A:.", &number) != 1) return 0;
  PosixMapDrive('A', (SwappedSet + "/disk" + std::to_string(number)).c_str());
  return ANSWER_OK;
}

}  // namespace

void SwapDisksOnPrompt(const std::string& setFolder) {
  SwappedSet = setFolder;
  PosixSetMessageBoxHandler(SwapDisks);
}

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  // The state wraps at 32 bits and gives its top byte, as the low bits of such a generator repeat
  // after short periods. Seed 0 gives 60 first.
  for (uint8_t& byte : bytes) byte = uint8_t((seed = seed * 1664525 + 1013904223) >> 24);
  return bytes;
}

std::vector<uint8_t> MixedData(size_t size) {
  constexpr size_t BLOCK = 1 << 16;
  std::vector<uint8_t> text = Pattern(BLOCK);
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  uint32_t state = 7;
  while (bytes.size() < size) {
    // The last block is cut to fit: 100000 bytes are one block of 65536 and one of 34464.
    size_t length = std::min(BLOCK, size - bytes.size());
    state = state * 1103515245u + 12345u;
    // The first state is 3429651764; shifted it is 52332, which divides by 3, so the data begins
    // with noise.
    switch ((state >> 16) % 3) {
      case 0: {
        std::vector<uint8_t> noise = Noise(length, state);
        bytes.insert(bytes.end(), noise.begin(), noise.end());
        break;
      }
      case 1:
        bytes.insert(bytes.end(), text.begin(), text.begin() + length);
        break;
      default:
        bytes.insert(bytes.end(), length, uint8_t(state >> 24));
    }
  }
  return bytes;
}

void SetSampleTime(const std::string& path) {
  // DOS times in ZIP records count two-second steps, so the even 46 survives exactly: time 0x73D7,
  // date 0x586F.
  time_t moment = LocalTime(2024, 3, 15, 14, 30, 46);
  utimbuf times{moment, moment};
  // A failure here leaves only this helper; the calling test runs on.
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

std::string MakeTree(const std::string& folder, std::initializer_list<std::string> entries) {
  std::string tree = folder + "/t";
  std::filesystem::create_directories(tree);
  for (const std::string& entry : entries) {
    std::filesystem::path path = tree + "/" + entry;
    // For "d/" the parent path is d itself, so the folder is made here and no file follows. An
    // entry must not be empty, since back() needs a character.
    std::filesystem::create_directories(path.parent_path());
    if (entry.back() != '/') WriteFile(path.string(), std::string("x"));
  }
  return tree;
}

std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // Works on the path's text alone, so a symbolic link keeps its own name instead of being
    // resolved to its target.
    found.insert(entry.path().lexically_relative(root).string());
  }
  return found;
}
