// fardel-sfx build --zip makes only files that unpack: the copied archive
// is checked as "fardel-sfx test" checks a file, with --password-file for
// encrypted members, before the build counts as done; the header asks for
// a password whenever a member is encrypted. Each row gives the exact exit
// code and stderr, and whether the output is left and what its flags are.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/sfx_header.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// The local records in order, then the central directory of those that
// listed marks, each with its true offset, then the end record.
std::vector<uint8_t> ZipListing(const std::vector<ZipMember>& members, const std::vector<bool>& listed) {
  std::vector<uint8_t> zip, directory;
  uint16_t count = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    if (listed[i]) {
      Append(directory, CentralRecord(members[i], static_cast<uint32_t>(zip.size())));
      ++count;
    }
    Append(zip, LocalRecord(members[i]));
  }
  uint32_t directoryAt = static_cast<uint32_t>(zip.size());
  Append(zip, directory);
  Append(zip, EndRecord(count, static_cast<uint32_t>(directory.size()), directoryAt));
  return zip;
}

std::vector<uint8_t> ZipOf(const std::vector<ZipMember>& members) {
  return ZipListing(members, std::vector<bool>(members.size(), true));
}

ZipMember Secret(const std::string& password) {
  ZipMember m = PlainMember("secret.txt", "behind a password\n");
  m.method = ZIP_METHOD_DEFLATED;
  m.password = password;
  return m;
}

std::string Hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof(text), "%08x", value);
  return text;
}

struct CheckCase {
  const char* what;
  std::vector<uint8_t> zip;
  bool passwordFile;     // --password-file with "sesame"
  int exitCode;
  std::string err;       // {zip} stands for the archive's path
  bool passwordFlag;     // SFX_FLAG_PASSWORD in the built file (when there is one)
};

}  // namespace

TEST(BuilderZipCheck, TheCopiedArchiveMustUnpackBeforeTheBuildIsDone) {
  const ZipMember plain = PlainMember("a.txt", "alpha\n");
  ZipMember wrongCrc = PlainMember("x.txt", "hello");
  wrongCrc.crc = 0x12345678;
  ZipMember streamedWrongCrc = wrongCrc;
  streamedWrongCrc.flags = ZIP_FLAG_DATA_DESCRIPTOR;
  ZipMember damaged = PlainMember("d.txt", "some text that deflates");
  damaged.method = ZIP_METHOD_DEFLATED;
  damaged.data = std::vector<uint8_t>{0x07, 0x00};   // block type 3: not deflate
  const ZipMember hidden = PlainMember("hidden.txt", "smuggled\n");
  const std::string hiddenAt = std::to_string(LocalRecord(plain).size());
  const std::string stop = "fardel-sfx: {zip}: the self-extractor would stop: ";

  const std::vector<CheckCase> cases = {
      {"a plain archive", ZipOf({plain}), false, EXIT_DONE, "", false},
      {"an encrypted member and the right password", ZipOf({plain, Secret("sesame")}), true, EXIT_DONE, "", true},
      {"an encrypted member and no password file", ZipOf({plain, Secret("sesame")}), false, EXIT_DONE,
       "fardel-sfx: {zip}: 1 of 2 members are encrypted and no --password-file was given: the records were "
       "checked, the members' data was not\n",
       true},
      {"an encrypted member and a wrong password", ZipOf({Secret("other")}), true, EXIT_UNSUPPORTED,
       stop + "Incorrect password specified\n", false},
      {"a CRC-32 that local header and directory agree on, and the data does not",
       ZipOf({plain, wrongCrc}), false, EXIT_UNSUPPORTED,
       stop + "ZIP damaged: file ./x.txt: Bad CRC " + Hex(Crc32Of(wrongCrc.content)) +
           " (should be 12345678).  Possible cause: file transfer error.\n",
       false},
      {"a CRC-32 that the data descriptor and directory agree on, and the data does not",
       ZipOf({plain, streamedWrongCrc}), false, EXIT_UNSUPPORTED,
       stop + "ZIP damaged: file ./x.txt: Bad CRC " + Hex(Crc32Of(wrongCrc.content)) +
           " (should be 12345678).  Possible cause: file transfer error.\n",
       false},
      {"damaged deflate data", ZipOf({damaged}), false, EXIT_UNSUPPORTED,
       stop + "ZIP damaged: file ./d.txt: Bad CRC 00000000 (should be " + Hex(Crc32Of(damaged.content)) +
           ").  Possible cause: file transfer error.\n",
       false},
      {"a local header the directory does not list", ZipListing({plain, hidden}, {true, false}), false,
       EXIT_UNSUPPORTED, "fardel-sfx: {zip}: the local header at offset " + hiddenAt + " is not in the central directory\n",
       false},
      {"a local header between two listed members", ZipListing({plain, hidden, PlainMember("b.txt", "beta\n")},
                                                                {true, false, true}),
       false, EXIT_UNSUPPORTED,
       "fardel-sfx: {zip}: the local header at offset " + hiddenAt + " is not in the central directory\n", false},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = MakeTempFolder();
    std::string zipPath = folder + "/in.zip";
    std::string out = folder + "/out.exe";
    WriteFile(zipPath, c.zip);
    WriteFile(folder + "/pw", std::string("sesame\n"));
    std::vector<std::string> args = {"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), "--zip", zipPath};
    if (c.passwordFile) args.insert(args.end(), {"--password-file", folder + "/pw"});
    ToolRun run = RunFardelSfx(args);
    std::string err = c.err;
    for (size_t at; (at = err.find("{zip}")) != std::string::npos;) err.replace(at, 5, zipPath);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(FileExists(out), c.exitCode == EXIT_DONE);
    if (c.exitCode != EXIT_DONE) continue;
    EXPECT_EQ((HeaderOf(ReadFile(out)).Flags & SFX_FLAG_PASSWORD) != 0, c.passwordFlag);
    std::vector<std::string> test = {"test", out};
    if (c.passwordFile) test.insert(test.end(), {"--password-file", folder + "/pw"});
    if (!c.passwordFlag || c.passwordFile) {
      EXPECT_EQ(RunFardelSfx(test).exitCode, EXIT_DONE);
    }
  }
}

namespace {

// A folder entry of the given sizes and method, with nothing stored
// behind it but its compressed size's bytes.
ZipMember FolderEntry(uint32_t stored, uint32_t unpacked, uint16_t method) {
  ZipMember m;
  m.name = "d/";
  m.method = method;
  m.data = std::vector<uint8_t>(stored, 0x5A);
  m.compressedSize = stored;
  m.uncompressedSize = unpacked;
  m.crc = 0;
  return m;
}

// build --zip judges a folder entry by the run's own rule: the run passes
// one over when its unpacked size or its stored size is 0, never decodes
// its data (its method is not looked at), and refuses one that claims
// unpacked bytes and carries data. What builds, test passes.
TEST(BuilderZipCheck, FolderEntriesAreJudgedByTheRunsRule) {
  struct FolderCase {
    const char* what;
    ZipMember folder;
    int exitCode;
    std::string err;
  };
  const std::vector<FolderCase> cases = {
      {"stored 0, unpacked 5", FolderEntry(0, 5, ZIP_METHOD_STORED), EXIT_DONE, ""},
      {"stored 3, unpacked 0", FolderEntry(3, 0, ZIP_METHOD_DEFLATED), EXIT_DONE, ""},
      {"stored 0, unpacked 0", FolderEntry(0, 0, ZIP_METHOD_STORED), EXIT_DONE, ""},
      {"stored 0, method 99", FolderEntry(0, 0, 99), EXIT_DONE, ""},
      {"stored 3, unpacked 5", FolderEntry(3, 5, ZIP_METHOD_STORED), EXIT_UNSUPPORTED,
       "fardel-sfx: {zip}: folder d/ carries data\n"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = MakeTempFolder();
    std::string zipPath = folder + "/in.zip";
    std::string out = folder + "/out.exe";
    WriteFile(zipPath, ZipOf({c.folder, PlainMember("d/a.txt", "alpha\n")}));
    ToolRun run = RunFardelSfx({"build", "-q", "-o", out, "--stub", WriteFakeStub(folder), "--zip", zipPath});
    std::string err = c.err;
    for (size_t at; (at = err.find("{zip}")) != std::string::npos;) err.replace(at, 5, zipPath);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, err);
    ASSERT_EQ(FileExists(out), c.exitCode == EXIT_DONE);
    if (c.exitCode == EXIT_DONE) {
      EXPECT_EQ(RunFardelSfx({"test", "-q", out}).exitCode, EXIT_DONE);
    }
  }
}

}  // namespace
