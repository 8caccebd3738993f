// fardel-sfx build --zip: archives made by Python's zipfile and by zip are
// copied record for record, with the offsets rebased onto ZipStart.
#include <gtest/gtest.h>

#include <cstring>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/malformed_fixture.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

struct Copied {
  ToolRun run;
  std::vector<uint8_t> input;
  std::vector<uint8_t> file;
  SfxHeaderRecord header;
  WalkedZip zip;
};

Copied CopyZip(const std::string& folder, const std::string& zipPath) {
  std::string out = folder + "/out.exe";
  Copied copied{RunFardelSfx({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), "--zip", zipPath}),
                ReadFile(zipPath), ReadFile(out), {}, {}};
  if (copied.file.size() > FAKE_STUB_SIZE) {
    copied.header = HeaderOf(copied.file);
    copied.zip = WalkZip(copied.file, copied.header.ZipStart);
  }
  return copied;
}

// The output's ZIP data is the input's from firstLocal on, except the
// rebased offset fields, which must point at the right records.
void ExpectRebasedCopy(const Copied& copied, size_t firstLocal) {
  const SfxHeaderRecord& header = copied.header;
  ASSERT_TRUE(copied.zip.complete);
  ASSERT_EQ(copied.zip.members.size(), copied.zip.centralOffsets.size());
  std::vector<uint8_t> expected(copied.input.begin() + firstLocal, copied.input.end());
  std::vector<uint8_t> actual(copied.file.begin() + header.ZipStart, copied.file.end());
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < copied.zip.members.size(); ++i) {
    EXPECT_EQ(copied.zip.centralOffsets[i], copied.zip.members[i].offset);
    size_t field = copied.zip.centralAt[i] - header.ZipStart + CENTRAL_LOCAL_OFFSET;
    PutLe32(expected.data() + field, GetLe32(actual.data() + field));
  }
  EXPECT_EQ(copied.zip.centralOffset, copied.zip.centralAt.empty() ? copied.zip.endRecordAt : copied.zip.centralAt[0]);
  size_t endField = copied.zip.endRecordAt - header.ZipStart + END_CENTRAL_OFFSET;
  PutLe32(expected.data() + endField, GetLe32(actual.data() + endField));
  EXPECT_EQ(actual, expected);
  if (!copied.zip.members.empty()) {
    EXPECT_EQ(copied.zip.members[0].offset, header.ZipStart);
  }
  EXPECT_EQ(header.EndRecordOffset, copied.zip.endRecordAt);
  EXPECT_EQ(header.EnvelopeCrc, ExpectedEnvelopeCrc(copied.file, 0));
  EXPECT_EQ(header.CompleteMark, SFX_COMPLETE);
}

TEST(BuilderZipCopy, CopiesAPythonArchiveWithCommentsStoredAndDeflatedMembers) {
  std::string folder = MakeTempFolder();
  std::string zipPath = folder + "/in.zip";
  ASSERT_TRUE(RunPython("import zipfile\n"
                        "with zipfile.ZipFile('" + zipPath + "', 'w') as z:\n"
                        "    z.comment = b'archive comment'\n"
                        "    z.writestr('docs/', b'')\n"
                        "    z.writestr(zipfile.ZipInfo('docs/a.txt', (2020, 1, 2, 3, 4, 6)), b'a' * 5000,\n"
                        "               compress_type=zipfile.ZIP_DEFLATED)\n"
                        "    info = zipfile.ZipInfo('b.bin', (2021, 5, 6, 7, 8, 10))\n"
                        "    info.comment = b'member comment'\n"
                        "    z.writestr(info, bytes(range(256)), compress_type=zipfile.ZIP_STORED)\n"));
  Copied copied = CopyZip(folder, zipPath);
  ASSERT_EQ(copied.run.exitCode, 0) << copied.run.err;
  ExpectRebasedCopy(copied, 0);
  ASSERT_EQ(copied.zip.members.size(), 3u);
  EXPECT_EQ(copied.zip.members[1].method, ZIP_METHOD_DEFLATED);
  EXPECT_EQ(copied.zip.members[2].method, ZIP_METHOD_STORED);
  EXPECT_EQ(copied.header.TotalSize, 5000u + 256u);
  EXPECT_EQ(copied.zip.commentLength, 15);
  std::string out = folder + "/out.exe";
  EXPECT_TRUE(RunPython("import zipfile\n"
                        "z = zipfile.ZipFile('" + out + "')\n"
                        "assert z.testzip() is None\n"
                        "assert z.comment == b'archive comment'\n"
                        "assert z.read('docs/a.txt') == b'a' * 5000\n"
                        "assert z.getinfo('b.bin').comment == b'member comment'\n"));
}

TEST(BuilderZipCopy, DropsDataInFrontOfTheFirstLocalHeaderAndRebasesShiftedOffsets) {
  std::string folder = MakeTempFolder();
  std::string zipPath = folder + "/in.zip";
  // zipfile counts offsets from where the archive starts in the file, so
  // the 300 bytes in front leave every stored offset 300 short.
  ASSERT_TRUE(RunPython("import zipfile\n"
                        "with open('" + zipPath + "', 'wb') as f:\n"
                        "    f.write(b'J' * 300)\n"
                        "    with zipfile.ZipFile(f, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                        "        z.writestr('one.txt', b'one ' * 100)\n"
                        "        z.writestr('two.txt', b'two ' * 100)\n"));
  Copied copied = CopyZip(folder, zipPath);
  ASSERT_EQ(copied.run.exitCode, 0) << copied.run.err;
  ASSERT_EQ(GetLe32(copied.input.data() + 300), ZIP_LOCAL_HEADER_SIGNATURE);
  ExpectRebasedCopy(copied, 300);
  EXPECT_EQ(copied.header.TotalSize, 800u);
  EXPECT_TRUE(RunPython("import zipfile\nassert zipfile.ZipFile('" + folder + "/out.exe').testzip() is None\n"));
}

TEST(BuilderZipCopy, CopiesEncryptedMembersWithSignedDataDescriptorsFromZip) {
  std::string folder = MakeTempFolder();
  WriteFile(folder + "/secret.txt", std::string("the secret is out\n"));
  WriteFile(folder + "/plain.txt", std::string("nothing to hide, nothing to hide, nothing to hide\n"));
  std::string zipPath = folder + "/in.zip";
  ASSERT_TRUE(RunPython("import subprocess\n"
                        "subprocess.run(['zip', '-q', '-j', '-e', '-P', 'pw', '" + zipPath + "', '" + folder +
                        "/secret.txt', '" + folder + "/plain.txt'], check=True)\n"));
  Copied copied = CopyZip(folder, zipPath);
  ASSERT_EQ(copied.run.exitCode, 0) << copied.run.err;
  ExpectRebasedCopy(copied, 0);
  ASSERT_EQ(copied.zip.members.size(), 2u);
  EXPECT_EQ(copied.zip.members[0].flags & (ZIP_FLAG_ENCRYPTED | ZIP_FLAG_DATA_DESCRIPTOR),
            ZIP_FLAG_ENCRYPTED | ZIP_FLAG_DATA_DESCRIPTOR);
  EXPECT_TRUE(RunPython("import zipfile\n"
                        "z = zipfile.ZipFile('" + folder + "/out.exe')\n"
                        "z.setpassword(b'pw')\n"
                        "assert z.testzip() is None\n"
                        "assert z.read('secret.txt') == b'the secret is out\\n'\n"));
}

TEST(BuilderZipCopy, CopiesAnEmptyArchiveAsItsEndRecordAlone) {
  std::string folder = MakeTempFolder();
  std::string zipPath = folder + "/in.zip";
  ASSERT_TRUE(RunPython("import zipfile\nzipfile.ZipFile('" + zipPath + "', 'w').close()\n"));
  Copied copied = CopyZip(folder, zipPath);
  ASSERT_EQ(copied.run.exitCode, 0) << copied.run.err;
  ExpectRebasedCopy(copied, 0);
  EXPECT_EQ(copied.header.EndRecordOffset, copied.header.ZipStart);
  EXPECT_EQ(copied.header.TotalSize, 0u);
  EXPECT_EQ(copied.file.size(), copied.header.ZipStart + END_RECORD_TOTAL_SIZE);
}

// The core's malformed-file sweeps wrap their archive without the tool
// (tests/support): the tool must make the same bytes of it.
TEST(BuilderZipCopy, MakesTheSweepFileTheCoreTestsWriteThemselves) {
  std::string folder = MakeTempFolder();
  WriteFile(folder + "/in.zip", SweepZip());
  std::vector<std::string> args = {"build", "-q", "-o", folder + "/sweep.exe", "--stub", WriteFakeStub(folder),
                                   "--zip", folder + "/in.zip"};
  for (const std::string& option : SweepBuildOptions()) args.push_back(option);
  ToolRun run = RunFardelSfx(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(folder + "/sweep.exe"), BuiltSweepFile(true).bytes);
}

}  // namespace
