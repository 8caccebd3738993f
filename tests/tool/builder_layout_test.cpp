// fardel-sfx build from files and folders: the member list, the ZIP
// records as the stub walks them, the header fields, the trailer bytes and
// the envelope CRC of the written file, with Python's zipfile as a second
// reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"

namespace {

// The sample time (SetSampleTime) in the DOS fields the members carry.
constexpr uint16_t SAMPLE_DOS_TIME = (14 << 11) | (30 << 5) | (46 / 2);
// DOS dates count years from 1980 above bit 9, months from bit 5 and days below, so 2024-03-15 is
// 44 * 512 + 96 + 15 = 0x586F. DOS times hold seconds in steps of two; the sample's 46 is even, so
// 14:30:46 survives exactly as 0x73D7.
constexpr uint16_t SAMPLE_DOS_DATE = ((2024 - 1980) << 9) | (3 << 5) | 15;

// A linear congruential generator with a fixed seed gives the same bytes on each run. The sum
// wraps at 32 bits by design, and the byte is taken from bits 23 to 30 because the low bits of
// such a generator repeat after short periods.
std::vector<uint8_t> Incompressible(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (uint8_t& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = uint8_t(state >> 23);
  }
  return bytes;
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// folder/pack with a text file, an empty file, an empty folder and a
// nested folder holding incompressible data; every time set to the sample.
std::string MakeSampleTree(const std::string& folder) {
  std::string pack = folder + "/pack";
  std::filesystem::create_directories(pack + "/emptydir");
  std::filesystem::create_directories(pack + "/sub/deeper");
  WriteFile(pack + "/a.txt", Repeated("hello, self-extractor\n", 200));
  WriteFile(pack + "/empty.bin", std::vector<uint8_t>{});
  WriteFile(pack + "/sub/z.txt", std::string("z\n"));
  WriteFile(pack + "/sub/deeper/random.bin", Incompressible(3000));
  // Times are set only after everything has been written, since creating an entry changes the time
  // of the folder it goes into. The empty string stands for pack itself.
  for (const char* path : {"/a.txt", "/empty.bin", "/sub/z.txt", "/sub/deeper/random.bin", "/emptydir",
                           "/sub/deeper", "/sub", ""}) {
    SetSampleTime(pack + path);
  }
  return pack;
}

// One build's outcome: the tool's run, the bytes it wrote, and the header and ZIP records read
// from them. header and zip are filled only if the output is long enough, so tests assert the exit
// code before they use them.
struct Built {
  ToolRun run;
  std::vector<uint8_t> file;
  SfxHeaderRecord header;
  WalkedZip zip;
};

// Runs the tool and finds the output path by looking for "-o" in the same arguments, so a test
// states the path once. The loop stops one short of the end because each option needs a value
// behind it.
Built Build(const std::vector<std::string>& args) {
  Built built;
  built.run = RunFardelSfx(args);
  std::string output;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-o") output = args[i + 1];
  }
  built.file = ReadFile(output);
  // A file shorter than the stub image cannot hold the header where HeaderOf looks for it.
  if (built.file.size() >= FAKE_STUB_SIZE) {
    built.header = HeaderOf(built.file);
    built.zip = WalkZip(built.file, built.header.ZipStart);
  }
  return built;
}

TEST(BuilderLayout, PacksAFolderTreeInSortedOrderUnderItsOwnName) {
  std::string folder = MakeTempFolder();
  std::string pack = MakeSampleTree(folder);
  std::string stub = WriteFakeStub(folder);
  std::string out = folder + "/out.exe";
  // The slash at the end must not cost the folder its name: the members still begin with "pack/".
  Built built = Build({"build", "-o", out, "--stub", stub, pack + "/"});
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  EXPECT_EQ(built.run.err, "");

  // The order is by bytes: "empty.bin" comes before "emptydir/" because '.' sorts before 'd'.
  // Folder entries end in a slash and stand ahead of what they contain.
  const char* names[] = {"pack/",          "pack/a.txt",           "pack/empty.bin",
                         "pack/emptydir/", "pack/sub/",            "pack/sub/deeper/",
                         "pack/sub/deeper/random.bin", "pack/sub/z.txt"};
  // Both assertions stop the test before the loop and the fixed indexes below go past the end of
  // the member list.
  ASSERT_TRUE(built.zip.complete);
  ASSERT_EQ(built.zip.members.size(), std::size(names));
  std::string text = Repeated("hello, self-extractor\n", 200);
  uint32_t packed = 0;
  for (size_t i = 0; i < std::size(names); ++i) {
    const WalkedMember& member = built.zip.members[i];
    EXPECT_EQ(member.name, names[i]);
    EXPECT_EQ(member.flags, 0) << names[i];   // no data descriptors, not encrypted
    EXPECT_EQ(member.time, SAMPLE_DOS_TIME) << names[i];
    EXPECT_EQ(member.date, SAMPLE_DOS_DATE) << names[i];
    // Offsets in the central records count from the start of the whole file, stub included, not
    // from the start of the ZIP part.
    EXPECT_EQ(built.zip.centralOffsets[i], member.offset) << names[i];
    // The sum is needed for the "packed to" figure in the tool's report, checked further down.
    packed += member.packedSize;
  }
  const WalkedMember& a = built.zip.members[1];
  EXPECT_EQ(a.method, ZIP_METHOD_DEFLATED);
  EXPECT_EQ(a.unpackedSize, text.size());
  // The text is 200 copies of a 22-byte line, 4400 bytes, which deflate reduces to a few dozen.
  EXPECT_LT(a.packedSize, 100u);
  // The CRC-32 covers the unpacked text, not the deflated bytes.
  EXPECT_EQ(a.crc, uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()))));
  const WalkedMember& empty = built.zip.members[2];
  EXPECT_EQ(empty.method, ZIP_METHOD_STORED);
  EXPECT_EQ(empty.crc, 0u);
  EXPECT_EQ(empty.packedSize, 0u);
  const WalkedMember& random = built.zip.members[6];
  EXPECT_EQ(random.method, ZIP_METHOD_STORED);   // deflate does not shrink it
  EXPECT_EQ(random.packedSize, 3000u);
  // The indexes of the four folder entries in names.
  for (size_t folderIndex : {0, 3, 4, 5}) {
    EXPECT_EQ(built.zip.members[folderIndex].method, ZIP_METHOD_STORED);
    EXPECT_EQ(built.zip.members[folderIndex].packedSize, 0u);
  }

  // Header: trailer right behind the image, ZIP right behind the trailer.
  const SfxHeaderRecord& header = built.header;
  EXPECT_EQ(header.TrailerStart, FAKE_STUB_SIZE);
  // With no text options each trailer text is empty and leaves only its closing zero byte, so the
  // trailer is as long as the number of texts, five.
  EXPECT_EQ(header.ZipStart, FAKE_STUB_SIZE + TRAILER_TEXT_COUNT);
  EXPECT_EQ(built.zip.members[0].offset, header.ZipStart);
  EXPECT_EQ(header.EndRecordOffset, built.zip.endRecordAt);
  EXPECT_EQ(0, std::memcmp(built.file.data() + header.EndRecordOffset, "PK\x05\x06", 4));
  EXPECT_EQ(built.zip.centralOffset, built.zip.centralAt[0]);
  // The unpacked sizes added up: 4400 for a.txt, 2 for z.txt and 3000 for random.bin make 7402.
  // Empty files and folders add nothing.
  EXPECT_EQ(header.TotalSize, text.size() + 2 + 3000);
  EXPECT_EQ(header.Flags, 0u);
  EXPECT_EQ(header.CompleteMark, SFX_COMPLETE);
  EXPECT_EQ(header.EnvelopeCrc, ExpectedEnvelopeCrc(built.file, 0));
  // Rules out a field that was never filled in.
  EXPECT_NE(header.EnvelopeCrc, 0u);
  for (uint8_t reserved : header.Reserved) EXPECT_EQ(reserved, 0);

  // The image is copied as it is outside the header record.
  std::vector<uint8_t> image = FakeStubImage();
  std::vector<uint8_t> copied(built.file.begin(), built.file.begin() + FAKE_STUB_SIZE);
  // Puts the image's own header fields back over the ones the builder filled in, so that the
  // comparison covers everything else. The marker is not restored, so it must have been copied
  // unchanged.
  std::memcpy(copied.data() + FAKE_STUB_HEADER_OFFSET + SFX_MARKER_SIZE,
              image.data() + FAKE_STUB_HEADER_OFFSET + SFX_MARKER_SIZE, SFX_HEADER_SIZE - SFX_MARKER_SIZE);
  EXPECT_EQ(copied, image);
  EXPECT_EQ(std::vector<uint8_t>(built.file.begin() + FAKE_STUB_SIZE, built.file.begin() + header.ZipStart),
            std::vector<uint8_t>(TRAILER_TEXT_COUNT, 0));

  EXPECT_EQ(built.run.out, "fardel-sfx: wrote " + out + "\n  stub     1024 bytes (" + stub +
                               ")\n  trailer  5 bytes\n  members  8 (4 folders), " +
                               std::to_string(header.TotalSize) + " bytes, packed to " + std::to_string(packed) +
                               "\n  total    " + std::to_string(built.file.size()) + " bytes\n");

  // A second reader agrees on every member's bytes.
  EXPECT_TRUE(RunPython("import zipfile\n"
                        "z = zipfile.ZipFile('" + out + "')\n"
                        "assert z.testzip() is None\n"
                        "base = '" + folder + "/'\n"
                        "for info in z.infolist():\n"
                        "    if not info.is_dir():\n"
                        "        assert z.read(info) == open(base + info.filename, 'rb').read(), info.filename\n"));
}

TEST(BuilderLayout, WritesTheTrailerTextsInOrderWithTheReservedTextEmpty) {
  std::string folder = MakeTempFolder();
  WriteFile(folder + "/f.txt", std::string("x"));
  std::string out = folder + "/out.exe";
  Built built = Build({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), "--folder", "C:\\Program Files\\Demo",
                       "--message", "Unpack now?", "--title", "Demo", "--info", "Demo 1.0", folder + "/f.txt"});
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  EXPECT_EQ(built.run.out, "");
  // Five texts, each closed by a zero byte: folder, the reserved one (the second of the two zeros
  // in a row), message, title and info. sizeof counts the literal's own final zero, which closes
  // the last text, for 49 bytes in all. A text starting with a digit from 0 to 7 would merge with
  // the \0 before it and would need a split literal.
  const char trailer[] = "C:\\Program Files\\Demo\0\0Unpack now?\0Demo\0Demo 1.0";
  std::vector<uint8_t> expected(trailer, trailer + sizeof(trailer));
  EXPECT_EQ(built.header.TrailerStart, FAKE_STUB_SIZE);
  EXPECT_EQ(built.header.ZipStart, FAKE_STUB_SIZE + expected.size());
  EXPECT_EQ(std::vector<uint8_t>(built.file.begin() + FAKE_STUB_SIZE, built.file.begin() + built.header.ZipStart),
            expected);
  // Of the options given here only the title leaves a mark in the flags; folder, message and info
  // show in the trailer alone.
  EXPECT_EQ(built.header.Flags, SFX_FLAG_CUSTOM_TITLE);
  EXPECT_EQ(built.header.EnvelopeCrc, ExpectedEnvelopeCrc(built.file, 0));
  ASSERT_EQ(built.zip.members.size(), 1u);
  EXPECT_EQ(built.zip.members[0].name, "f.txt");
  EXPECT_EQ(built.zip.members[0].method, ZIP_METHOD_STORED);   // one byte does not shrink
}

TEST(BuilderLayout, KeepsCommandLineOrderAndNamesEachInputAfterItsLastComponent) {
  std::string folder = MakeTempFolder();
  std::string pack = MakeSampleTree(folder);
  WriteFile(folder + "/zzz.txt", std::string("last by name, first on the line"));
  std::string out = folder + "/out.exe";
  // The inputs are out of sorted order on purpose, and one path has a "." in the middle. Sorting
  // applies inside a folder, not between inputs, so zzz.txt stays first and a.txt last, and "sub/"
  // carries nothing of the path before it.
  Built built = Build({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), folder + "/zzz.txt",
                       pack + "/./sub", pack + "/a.txt"});
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  std::vector<std::string> names;
  for (const WalkedMember& member : built.zip.members) names.push_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string>{"zzz.txt", "sub/", "sub/deeper/", "sub/deeper/random.bin",
                                             "sub/z.txt", "a.txt"}));
}

TEST(BuilderLayout, LevelZeroStoresEveryMember) {
  std::string folder = MakeTempFolder();
  std::string pack = MakeSampleTree(folder);
  std::string out = folder + "/out.exe";
  Built built = Build({"build", "-q", "--level", "0", "-o", out, "--stub", WriteFakeStub(folder), pack});
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  ASSERT_EQ(built.zip.members.size(), 8u);
  for (const WalkedMember& member : built.zip.members) {
    // This includes a.txt, which is deflated at the default level.
    EXPECT_EQ(member.method, ZIP_METHOD_STORED) << member.name;
    EXPECT_EQ(member.packedSize, member.unpackedSize) << member.name;
  }
  EXPECT_TRUE(RunPython("import zipfile\nassert zipfile.ZipFile('" + out + "').testzip() is None\n"));
}

TEST(BuilderLayout, AcceptsAMemberNameOfExactly200Bytes) {
  std::string folder = MakeTempFolder();
  std::filesystem::create_directories(folder + "/d");
  // "d/" and 198 characters.
  WriteFile(folder + "/d/" + std::string(198, 'n'), std::string("x"));
  Built built = Build({"build", "-q", "-o", folder + "/out.exe", "--stub", WriteFakeStub(folder), folder + "/d"});
  ASSERT_EQ(built.run.exitCode, 0) << built.run.err;
  ASSERT_EQ(built.zip.members.size(), 2u);
  // 2 bytes for "d/" and 198 for the file name: the length counts the whole member name with its
  // folders, and 200 is still accepted.
  EXPECT_EQ(built.zip.members[1].name.size(), 200u);
}

}  // namespace
