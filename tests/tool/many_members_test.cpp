// A self-extractor of more than 65,000 members, and a fault that only its
// last members make: test's one walk beside its run keeps of each member
// its offset and a hash of its name's key, and reads a name again where a
// check needs it whole, so its verdict on a late member must still be the
// exact one. info, which keeps every member it lists, must agree. Each row
// changes the members or the central directory of the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/read/name_collisions.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/unpack/extract_command.h"

namespace {

// Enough members that the walk's tables have grown many times over, and
// that the file spans hundreds of the reader's windows.
constexpr size_t MEMBER_COUNT = 65100;
constexpr size_t MEMBERS_PER_FOLDER = 1000;

std::string MemberName(size_t index) {
  char name[32];
  std::snprintf(name, sizeof(name), "d%03zu/m%05zu.txt", index / MEMBERS_PER_FOLDER, index);
  return name;
}

std::vector<ZipMember> ManyMembers() {
  std::vector<ZipMember> members;
  for (size_t index = 0; index < MEMBER_COUNT; ++index) {
    members.push_back(PlainMember(MemberName(index), std::to_string(index) + "\n"));
  }
  return members;
}

// The archive's records: the local ones in the members' order, then a
// central record for each index of listed, in its order.
struct Archive {
  std::vector<uint8_t> zip;
  std::vector<uint32_t> localAt;   // each member's local header, in the archive
};

Archive Assemble(const std::vector<ZipMember>& members, const std::vector<size_t>& listed) {
  Archive archive;
  for (const ZipMember& member : members) {
    archive.localAt.push_back(uint32_t(archive.zip.size()));
    Append(archive.zip, LocalRecord(member));
  }
  uint32_t directoryAt = uint32_t(archive.zip.size());
  for (size_t index : listed) Append(archive.zip, CentralRecord(members[index], archive.localAt[index]));
  uint32_t directorySize = uint32_t(archive.zip.size()) - directoryAt;
  Append(archive.zip, EndRecord(uint16_t(listed.size()), directorySize, directoryAt));
  return archive;
}

std::vector<size_t> EveryIndex(size_t count) {
  std::vector<size_t> indexes;
  for (size_t index = 0; index < count; ++index) indexes.push_back(index);
  return indexes;
}

struct Row {
  const char* what;
  std::vector<ZipMember> added;   // after the many members
  // The central directory, given the count of all members; empty: every
  // member in order.
  std::vector<size_t> (*listed)(size_t count);
  int code;                         // test's exit code
  std::string out;                  // test's standard output
  std::string err;                  // test's standard error: {file} the file, {atN} member N's offset
};

std::vector<size_t> Reversed(size_t count) {
  std::vector<size_t> indexes = EveryIndex(count);
  return std::vector<size_t>(indexes.rbegin(), indexes.rend());
}

std::vector<size_t> AllButTheLast(size_t count) { return EveryIndex(count - 1); }

std::vector<size_t> TheLastTwice(size_t count) {
  std::vector<size_t> indexes = EveryIndex(count);
  indexes.push_back(count - 1);
  return indexes;
}

// The text with {file} and each {atN} filled in.
std::string Filled(std::string text, const std::string& file, const Archive& archive, uint32_t zipStart) {
  size_t at;
  while ((at = text.find("{file}")) != std::string::npos) text.replace(at, 6, file);
  while ((at = text.find("{at")) != std::string::npos) {
    size_t end = text.find('}', at);
    size_t member = std::stoul(text.substr(at + 3, end - at - 3));
    text.replace(at, end - at + 1, std::to_string(zipStart + archive.localAt[member]));
  }
  return text;
}

}  // namespace

TEST(ManyMembers, AFaultAfterTheSixtyFiveThousandthMemberIsFoundAndNamedExactly) {
  const std::string all = std::to_string(MEMBER_COUNT);
  const std::string allAndOne = std::to_string(MEMBER_COUNT + 1);
  const std::string last = std::to_string(MEMBER_COUNT);   // the index of the one member added
  const std::vector<Row> rows = {
      {"every member listed, in order", {}, nullptr, EXIT_DONE, all + " files tested, every CRC-32 matched\n", ""},
      {"every member listed, in the reverse order", {}, Reversed, EXIT_DONE,
       all + " files tested, every CRC-32 matched\n", ""},
      // The run passes the second over (message 43); test names the pair.
      {"a late member that is the first one's file on Windows",
       {PlainMember("D000/M00000.TXT", "again\n")},
       nullptr,
       EXIT_NAME_COLLISION,
       all + " files tested, every CRC-32 matched\n",
       "fardel-sfx: Windows name collision: \"d000/m00000.txt\" and \"D000/M00000.TXT\" are one file on Windows\n"},
      {"a late file where an early folder is",
       {PlainMember("D001.", "a file\n")},
       nullptr,
       EXIT_NAME_COLLISION,
       allAndOne + " files tested, every CRC-32 matched\n",
       "fardel-sfx: Windows name collision: \"d001/m01000.txt\" and \"D001.\" are a file and a folder of one name on "
       "Windows\n"},
      {"a late folder where an early file is",
       {PlainMember("d000/M00005.TXT /inner.txt", "inside\n")},
       nullptr,
       EXIT_NAME_COLLISION,
       allAndOne + " files tested, every CRC-32 matched\n",
       "fardel-sfx: Windows name collision: \"d000/m00005.txt\" and \"d000/M00005.TXT /inner.txt\" are a file and a "
       "folder of one name on Windows\n"},
      {"a late member that the directory does not list",
       {PlainMember("late.txt", "unlisted\n")},
       AllButTheLast,
       EXIT_RUN_FAILED,
       "",
       "fardel-sfx: {file}: damaged: member late.txt at offset {at" + last + "} has no central directory record\n"},
      {"a directory that lists the last member twice",
       {PlainMember("late.txt", "listed twice\n")},
       TheLastTwice,
       EXIT_RUN_FAILED,
       "",
       "fardel-sfx: {file}: damaged: the central directory lists late.txt at offset {at" + last +
           "}, where the walk found no such member\n"},
  };
  const std::vector<ZipMember> many = ManyMembers();
  std::string work = MakeTempFolder();
  std::string file = work + "/many.exe";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<ZipMember> members = many;
    members.insert(members.end(), row.added.begin(), row.added.end());
    Archive archive = Assemble(members, row.listed ? row.listed(members.size()) : EveryIndex(members.size()));
    std::vector<uint8_t> built = WrapOnFakeStub(archive.zip, WrappedTexts{}, 0);
    WriteFile(file, built);
    uint32_t zipStart = HeaderOf(built).ZipStart;

    ToolRun test = RunFardelSfx({"test", file});
    EXPECT_EQ(test.exitCode, row.code);
    EXPECT_EQ(test.out, row.out);
    EXPECT_EQ(test.err, Filled(row.err, file, archive, zipStart));

    // info keeps the members it lists and judges them the same way.
    ToolRun info = RunFardelSfx({"info", "-q", file});
    EXPECT_EQ(info.exitCode, row.code == EXIT_RUN_FAILED ? EXIT_UNSUPPORTED : row.code);
  }
}
