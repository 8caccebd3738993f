// Members larger than one chunk go into the archive as one stream of
// chunk parts: deflated when that shrinks them, stored otherwise,
// encrypted piece by piece with a password. Each comes out byte for byte
// through the tool's own extraction (the stub's code) and, unencrypted,
// through Python's zipfile, with the CRC-32 and sizes of its file in the
// headers, on one thread as on several.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "common/zip_format.h"
#include "stream/stream_state.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/build/member_chunk.h"

namespace {

enum Content {
  MIXED,
  NOISE,           // incompressible
  NOISE_BETWEEN,   // noise from the middle of the second chunk to the end of the third, which goes in stored blocks
};

struct StreamedCase {
  const char* label;
  size_t size;
  Content content;
  std::vector<std::string> options;
  uint16_t method;
  bool encrypted;
};

const StreamedCase StreamedCases[] = {
    {"40 MB of mixed data", (40u << 20) + 12345, MIXED, {}, ZIP_METHOD_DEFLATED, false},
    {"one byte over one chunk", CHUNK_SIZE + 1, MIXED, {}, ZIP_METHOD_DEFLATED, false},
    {"three chunks exactly, on one thread", 3 * CHUNK_SIZE, MIXED, {"--threads", "1"}, ZIP_METHOD_DEFLATED, false},
    {"noise between mixed data", 5 * CHUNK_SIZE, NOISE_BETWEEN, {"--threads", "3"}, ZIP_METHOD_DEFLATED, false},
    {"noise, stored after deflate did not shrink it", 6u << 20, NOISE, {}, ZIP_METHOD_STORED, false},
    {"level 0", 6u << 20, MIXED, {"--level", "0"}, ZIP_METHOD_STORED, false},
    {"encrypted", 6u << 20, MIXED, {"--password-file", "{pw}"}, ZIP_METHOD_DEFLATED, true},
    {"noise, encrypted and stored", 6u << 20, NOISE, {"--password-file", "{pw}"}, ZIP_METHOD_STORED, true},
};

TEST(BuilderStreamedMembers, ALargeMemberRoundTripsWithItsCrcAndSizes) {
  for (const StreamedCase& c : StreamedCases) {
    std::string work = MakeTempFolder();
    std::vector<uint8_t> data = c.content == NOISE ? Noise(c.size, 5) : MixedData(c.size);
    if (c.content == NOISE_BETWEEN) {
      std::vector<uint8_t> noise = Noise(CHUNK_SIZE + CHUNK_SIZE / 2, 7);
      std::copy(noise.begin(), noise.end(), data.begin() + CHUNK_SIZE + CHUNK_SIZE / 2);
    }
    WriteFile(work + "/big.bin", data);
    WriteFile(work + "/pw", std::string("secret\n"));
    std::vector<std::string> args = {"build", "-q", "-o", work + "/out.exe", "--stub", WriteFakeStub(work), work + "/big.bin"};
    for (const std::string& option : c.options) args.push_back(option == "{pw}" ? work + "/pw" : option);
    ToolRun build = RunFardelSfx(args);
    ASSERT_EQ(build.exitCode, 0) << c.label << build.err;

    std::vector<uint8_t> file = ReadFile(work + "/out.exe");
    WalkedZip zip = WalkZip(file, HeaderOf(file).ZipStart);
    ASSERT_TRUE(zip.complete) << c.label;
    ASSERT_EQ(zip.members.size(), 1u) << c.label;
    const WalkedMember& member = zip.members[0];
    EXPECT_EQ(member.method, c.method) << c.label;
    EXPECT_EQ(member.flags, c.encrypted ? ZIP_FLAG_ENCRYPTED : 0) << c.label;
    EXPECT_EQ(member.crc, uint32_t(crc32(0L, data.data(), uInt(data.size())))) << c.label;
    EXPECT_EQ(member.unpackedSize, data.size()) << c.label;
    uint32_t header = c.encrypted ? ENCRYPTION_HEADER_SIZE : 0;
    if (c.method == ZIP_METHOD_STORED) { EXPECT_EQ(member.packedSize, data.size() + header) << c.label; }
    if (c.method == ZIP_METHOD_DEFLATED) { EXPECT_LT(member.packedSize, data.size()) << c.label; }

    std::vector<std::string> extract = {"extract", work + "/out.exe", "-d", work + "/out"};
    if (c.encrypted) extract.insert(extract.end(), {"--password-file", work + "/pw"});
    ToolRun run = RunFardelSfx(extract);
    EXPECT_EQ(run.exitCode, 0) << c.label << run.err;
    EXPECT_TRUE(ReadFile(work + "/out/big.bin") == data) << c.label;
    if (!c.encrypted) {
      EXPECT_TRUE(RunPython("import zipfile\nz = zipfile.ZipFile('" + work + "/out.exe')\n"
                            "assert z.testzip() is None\n"
                            "assert z.read('big.bin') == open('" + work + "/big.bin', 'rb').read()\n"))
          << c.label;
    }
  }
}

}  // namespace
