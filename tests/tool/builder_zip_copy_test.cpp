// fardel-sfx build --zip: archives made by Python's zipfile and by zip are
// copied record for record, with the offsets rebased onto ZipStart; those
// whose sizes are only in data descriptors (bsdtar's, zipfile's on a
// stream, hand-made ones without the descriptor's signature) are copied
// in the form the stub reads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/malformed_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

// Builds a self-extractor from a ZIP file and compares the ZIP data in it with the input byte for
// byte, checking the offset fields separately because they have to change. CopyZip runs the tool
// and gathers the input, the output, its header and a walk of its records in one Copied, which
// ExpectRebasedCopy then judges. Each test makes its own archive and checks the exit code first,
// since header and walk mean nothing after a failed build. It then passes on where the first local
// header sits in the input.
struct Copied {
  ToolRun run;
  std::vector<uint8_t> input;
  std::vector<uint8_t> file;
  SfxHeaderRecord header;
  WalkedZip zip;
};

Copied CopyZip(const std::string& folder, const std::string& zipPath) {
  std::string out = folder + "/out.exe";
  // Braces evaluate their items from left to right, so the tool has run before ReadFile looks for
  // its output. Moving file ahead of run in Copied would break that order.
  Copied copied{RunFardelSfx({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), "--zip", zipPath}),
                ReadFile(zipPath), ReadFile(out), {}, {}};
  // A file no longer than the fake stub has nothing behind it to parse. Header and walk then keep
  // their empty values, and the caller's check of the exit code reports the failure.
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
  // A failed ASSERT leaves only this function, not the calling test, so a test that indexes into
  // the members asserts their count again.
  ASSERT_TRUE(copied.zip.complete);
  ASSERT_EQ(copied.zip.members.size(), copied.zip.centralOffsets.size());
  std::vector<uint8_t> expected(copied.input.begin() + firstLocal, copied.input.end());
  std::vector<uint8_t> actual(copied.file.begin() + header.ZipStart, copied.file.end());
  // The lengths are settled before any offset is patched: positions found in the output serve as
  // indexes into both vectors, which works because both begin at the first local header.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < copied.zip.members.size(); ++i) {
    // The offset is checked against the walk before its bytes go into expected, because the final
    // comparison can no longer see a difference there. With ZipStart 1000 and a central record at
    // 1500, the field lies at 500 + CENTRAL_LOCAL_OFFSET in both vectors.
    EXPECT_EQ(copied.zip.centralOffsets[i], copied.zip.members[i].offset);
    size_t field = copied.zip.centralAt[i] - header.ZipStart + CENTRAL_LOCAL_OFFSET;
    PutLe32(expected.data() + field, GetLe32(actual.data() + field));
  }
  // An empty archive has no central record to point at, so the directory's offset has to be that
  // of the end record.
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
  // The folder entry docs/ is a member of its own at index 0 and adds no bytes, so the total below
  // is 5000 + 256 = 5256.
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
  EXPECT_EQ(copied.run.err, "");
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
  // No password is given to the build, which prints a notice on stderr and still exits with 0.
  ASSERT_EQ(copied.run.exitCode, 0) << copied.run.err;
  ExpectRebasedCopy(copied, 0);
  ASSERT_EQ(copied.zip.members.size(), 2u);
  // Comparing with the full mask, not with zero, makes the check fail when either bit is missing.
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
  // With neither members nor a directory, the end record sits right at ZipStart and the file ends
  // behind it.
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

// ---- Sizes only in data descriptors -------------------------------------------

// The archive of members, local records from base on: each member's
// record and, behind them all, the central directory and the end record,
// with every offset counted from base.
std::vector<uint8_t> ZipFrom(const std::vector<ZipMember>& members, uint32_t base) {
  std::vector<uint8_t> records, directory;
  for (const ZipMember& member : members) {
    Append(directory, CentralRecord(member, base + uint32_t(records.size())));
    Append(records, LocalRecord(member));
  }
  uint32_t directoryAt = base + uint32_t(records.size());
  Append(records, directory);
  Append(records, EndRecord(uint16_t(members.size()), uint32_t(directory.size()), directoryAt));
  return records;
}

// A member's local record as a streaming writer leaves it: bit 3 set, the
// CRC-32 and sizes 0 in the local header, and the descriptor behind the
// data with its signature or, unsigned, without it.
std::vector<uint8_t> StreamedRecord(ZipMember member, bool signedDescriptor) {
  member.flags |= ZIP_FLAG_DATA_DESCRIPTOR;
  std::vector<uint8_t> record = LocalRecord(member);
  std::fill(record.begin() + LOCAL_CRC, record.begin() + LOCAL_NAME_LENGTH, 0);
  if (!signedDescriptor) {
    size_t signatureAt = record.size() - DATA_DESCRIPTOR_SIZE;
    record.erase(record.begin() + signatureAt, record.begin() + signatureAt + ZIP_SIGNATURE_SIZE);
  }
  return record;
}

// The streamed archive of members: local records as StreamedRecord makes
// them, the central directory with bit 3 and the true values.
std::vector<uint8_t> StreamedZip(const std::vector<ZipMember>& members, bool signedDescriptor) {
  std::vector<uint8_t> records, directory;
  for (ZipMember member : members) {
    member.flags |= ZIP_FLAG_DATA_DESCRIPTOR;
    Append(directory, CentralRecord(member, uint32_t(records.size())));
    Append(records, StreamedRecord(member, signedDescriptor));
  }
  uint32_t directoryAt = uint32_t(records.size());
  Append(records, directory);
  Append(records, EndRecord(uint16_t(members.size()), uint32_t(directory.size()), directoryAt));
  return records;
}

ZipMember Deflated(const std::string& name, const std::string& text) {
  ZipMember member = PlainMember(name, text);
  member.method = ZIP_METHOD_DEFLATED;
  return member;
}

ZipMember Encrypted(ZipMember member) {
  member.password = "sesame";
  return member;
}

// What a member is made of for the archiver rows, as a Python script's
// lines, and the script that checks a converted copy: every local header
// has bit 3 clear and the central directory's CRC-32 and sizes, the next
// record follows right behind its data (no descriptor is left), and the
// members read as in the input.
const char CHECK_CONVERTED[] =
    "import struct, sys, zipfile\n"
    "source, copy = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])\n"
    "raw = open(sys.argv[2], 'rb').read()\n"
    "assert [i.filename for i in copy.infolist()] == [i.filename for i in source.infolist()]\n"
    "assert any(i.flag_bits & 8 for i in source.infolist())\n"
    "placed = sorted(copy.infolist(), key=lambda i: i.header_offset)\n"
    "for index, info in enumerate(placed):\n"
    "    at = info.header_offset\n"
    "    sig, _, flags, _, _, _, crc, packed, unpacked, n, e = struct.unpack('<IHHHHHIIIHH', raw[at:at + 30])\n"
    "    assert sig == 0x04034b50 and flags & 8 == 0 and info.flag_bits & 8 == 0, info.filename\n"
    "    assert (crc, packed, unpacked) == (info.CRC, info.compress_size, info.file_size), info.filename\n"
    "    following = placed[index + 1].header_offset if index + 1 < len(placed) else copy.start_dir\n"
    "    assert at + 30 + n + e + packed == following, info.filename\n"
    "    assert copy.read(info) == source.read(info.filename), info.filename\n"
    "assert copy.testzip() is None\n";

struct StreamedCase {
  const char* what;
  std::function<bool(const std::string& folder, const std::string& zipPath)> make;
  std::vector<uint8_t> expected;   // the output's ZIP data from ZipStart (ZipStart's offsets); empty: CHECK_CONVERTED
  std::string testOut;             // fardel-sfx test's stdout on the built file
};

// The hand-made rows' expected copies: the stub's form, laid out from the
// fake stub and the empty trailer on.
constexpr uint32_t COPY_ZIP_START = FAKE_STUB_SIZE + 5;

TEST(BuilderZipCopy, SizesOnlyInDataDescriptorsMoveIntoTheLocalHeaders) {
  const std::vector<ZipMember> plain = {PlainMember("u.txt", "unsigned descriptor\n"),
                                        Deflated("d/v.txt", "deflated behind it, deflated behind it\n"),
                                        PlainMember("w.txt", "")};
  const std::string writeTree =
      "import os, sys\n"
      "os.makedirs(sys.argv[1] + '/src/d')\n"
      "open(sys.argv[1] + '/src/d/a.txt', 'w').write('hello world\\n' * 50)\n"
      "open(sys.argv[1] + '/src/r.bin', 'wb').write(bytes(range(256)) * 12)\n"
      "open(sys.argv[1] + '/src/empty', 'wb').close()\n";
  auto bsdtar = [writeTree](const std::string& options) {
    return [writeTree, options](const std::string& folder, const std::string& zipPath) {
      if (RunProgram("python3", {"-c", writeTree, folder}).exitCode != 0) return false;
      std::vector<std::string> args = {"--format", "zip", "-cf", zipPath, "-C", folder + "/src", "d", "r.bin", "empty"};
      if (!options.empty()) args.insert(args.begin(), {"--options", options});
      return RunProgram("bsdtar", args).exitCode == 0;
    };
  };
  const std::vector<StreamedCase> cases = {
      {"bsdtar, deflated", bsdtar(""), {}, "3 files tested, every CRC-32 matched\n"},
      {"bsdtar, stored", bsdtar("zip:compression=store"), {}, "3 files tested, every CRC-32 matched\n"},
      {"zipfile writing to a stream: signed descriptors",
       [](const std::string&, const std::string& zipPath) {
         return RunPython("import io, zipfile\n"
                          "class Stream(io.RawIOBase):\n"
                          "    def __init__(self, f): self.f = f\n"
                          "    def writable(self): return True\n"
                          "    def write(self, b): return self.f.write(b)\n"
                          "with open('" + zipPath + "', 'wb') as f:\n"
                          "    with zipfile.ZipFile(Stream(f), 'w') as z:\n"
                          "        z.writestr('s.txt', b'streamed')\n"
                          "        z.writestr('docs/', b'')\n"
                          "        z.writestr('docs/t.txt', b'text ' * 300, compress_type=zipfile.ZIP_DEFLATED)\n");
       },
       {}, "2 files tested, every CRC-32 matched\n"},
      {"unsigned descriptors, zeros in the local headers",
       [plain](const std::string&, const std::string& zipPath) {
         WriteFile(zipPath, StreamedZip(plain, false));
         return true;
       },
       ZipFrom(plain, COPY_ZIP_START), "3 files tested, every CRC-32 matched\n"},
      {"an encrypted member keeps bit 3 and gets a signed descriptor",
       [plain](const std::string&, const std::string& zipPath) {
         WriteFile(zipPath, StreamedZip({plain[0], Encrypted(plain[1])}, false));
         return true;
       },
       [&plain] {
         ZipMember secret = Encrypted(plain[1]);
         secret.flags |= ZIP_FLAG_DATA_DESCRIPTOR;
         return ZipFrom({plain[0], secret}, COPY_ZIP_START);
       }(),
       "2 files tested, every CRC-32 matched\n"},
  };
  for (const StreamedCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = MakeTempFolder();
    std::string zipPath = folder + "/in.zip";
    std::string out = folder + "/out.exe";
    ASSERT_TRUE(c.make(folder, zipPath));
    WriteFile(folder + "/pw", std::string("sesame\n"));
    ToolRun run = RunFardelSfx({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), "--password-file",
                                folder + "/pw", "--zip", zipPath});
    ASSERT_EQ(run.exitCode, EXIT_DONE) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<uint8_t> file = ReadFile(out);
    SfxHeaderRecord header = HeaderOf(file);
    if (!c.expected.empty()) {
      EXPECT_EQ(header.ZipStart, COPY_ZIP_START);
      EXPECT_EQ(std::vector<uint8_t>(file.begin() + header.ZipStart, file.end()), c.expected);
    } else {
      WriteFile(folder + "/check.py", std::string(CHECK_CONVERTED));
      ToolRun check = RunProgram("python3", {folder + "/check.py", zipPath, out});
      EXPECT_EQ(check.exitCode, 0) << check.err;
    }
    EXPECT_EQ(header.EnvelopeCrc, ExpectedEnvelopeCrc(file, 0));
    EXPECT_EQ(RunProgram("unzip", {"-tq", "-P", "sesame", out}).exitCode, 0);
    ToolRun test = RunFardelSfx({"test", "--password-file", folder + "/pw", out});
    EXPECT_EQ(test.exitCode, EXIT_DONE) << test.err;
    EXPECT_EQ(test.out, c.testOut);
  }
}

// ---- A self-extractor as the archive ----------------------------------------

// Only the archive of a self-extractor given as --zip is copied: the build
// says on stderr which of its settings are lost, as the options that give
// them again, and the new file has the settings of its own command line.
TEST(BuilderZipCopy, ASelfExtractorAsTheArchiveNamesTheSettingsNotCarriedOver) {
  struct SettingsCase {
    const char* what;
    std::vector<std::string> first;   // the options of the self-extractor given as --zip
    std::string err;                  // {in} stands for its path
  };
  const std::vector<SettingsCase> cases = {
      {"texts and flags",
       {"--folder", "C:\\Demo", "--message", "Go on?", "--ask", "ok-cancel", "--title", "Demo", "--info", "v1",
        "--auto", "--overwrite", "--setup-title", "--crc-from-sections"},
       "fardel-sfx: warning: {in}: a self-extractor, whose settings are not carried over: --folder \"C:\\Demo\" "
       "--message \"Go on?\" --title \"Demo\" --info \"v1\" --ask ok-cancel --overwrite --setup-title --auto "
       "--crc-from-sections (give them again to keep them)\n"},
      {"a text that could drive the terminal", {"--message", "a\x1b[2Jb"},
       "fardel-sfx: warning: {in}: a self-extractor, whose settings are not carried over: --message "
       "\"a\\x1b[2Jb\" (give them again to keep them)\n"},
      {"no settings", {"--no-trailer"}, ""},
      {"empty texts", {}, ""},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = MakeTempFolder();
    std::string stub = WriteFakeStub(folder);
    WriteFile(folder + "/a.txt", std::string("alpha\n"));
    std::vector<std::string> first = {"build", "-q", "-o", folder + "/in.exe", "--stub", stub};
    first.insert(first.end(), c.first.begin(), c.first.end());
    first.push_back(folder + "/a.txt");
    ASSERT_EQ(RunFardelSfx(first).exitCode, EXIT_DONE);
    ToolRun run = RunFardelSfx({"build", "-q", "-o", folder + "/out.exe", "--stub", stub, "--zip", folder + "/in.exe"});
    std::string err = c.err;
    for (size_t at; (at = err.find("{in}")) != std::string::npos;) err.replace(at, 4, folder + "/in.exe");
    EXPECT_EQ(run.exitCode, EXIT_DONE);
    EXPECT_EQ(run.err, err);
    std::vector<uint8_t> file = ReadFile(folder + "/out.exe");
    EXPECT_EQ(HeaderOf(file).Flags, 0u);
    EXPECT_EQ(HeaderOf(file).ZipStart - HeaderOf(file).TrailerStart, 5u);   // five empty texts
  }
}

}  // namespace
