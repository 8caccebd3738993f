// Every way an unpacking run can fail, as one table of small hand-built
// archives: the walker's records and reads, the password test, and the
// extraction of a member. Each row gives the exact stop box and run code;
// the member unpacked before the failure stays on disk.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "support/unzip_support.h"

namespace {

// Expected by three kinds of row below: an unknown signature, a spanning signature in a plain
// archive, and an encrypted member smaller than its encryption header.
const std::string INVALID_HEADER = "Invalid ZIP header.  Possible cause: file transfer error.";
const std::string NAME_TOO_LONG =
    "Zip contains filenames longer than are allowed by\nWindows. Fardel Self-Extractor cannot "
    "process this\nZip file.";

// The member that goes ahead of the failing one in most rows. Its content must match the bytes
// that the loop compares with first.txt after the run.
ZipMember First() {
  ZipMember m;
  m.name = "first.txt";
  m.content = Bytes("kept on disk\n");
  return m;
}

std::vector<uint8_t> Cat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) Append(all, p);
  return all;
}

// Drops bytes from the end, so a record keeps its claimed sizes but the file ends early. drop must
// not exceed the size: the subtraction is unsigned and would wrap to a huge length.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

// Only the method number changes; the data stays the twelve stored bytes, so the method alone
// makes the member fail.
ZipMember WithMethod(uint16_t method) {
  ZipMember m = Plain("packed.bin", "twelve bytes");
  m.method = method;
  return m;
}

// The data is intact and only the claimed CRC-32 is wrong. The CRC-32 of "hello" is 3610a686,
// which the expected message shows beside 12345678.
ZipMember WrongCrc() {
  ZipMember m = Plain("bad.txt", "hello");
  m.crc = 0x12345678;
  return m;
}

ZipMember Encrypted(const std::string& password) {
  ZipMember m = Plain("secret.txt", "the secret text");
  m.password = password;
  return m;
}

ZipMember CentralNamed(std::string name) {
  ZipMember m;
  m.name = std::move(name);
  return m;
}

// The fields from password on have defaults, so a row that needs none of them stops after
// firstStays. The initializers go by position: a row that sets a later field must also spell out
// the ones before it.
struct FailureCase {
  const char* what;
  std::vector<uint8_t> zip;
  std::string box;          // the stop box; empty for none
  int code;
  bool firstStays;          // first.txt was unpacked before the failure
  const char* password = nullptr;
  // Where the run looks for the archive in the host file. The two seek rows change only this and
  // keep an intact archive, so the seek itself is what fails.
  uint32_t zipStart = STUB_STAND_IN_SIZE;
  std::vector<int> answers = {};
  bool overwriteDefault = false;
  const char* existing = nullptr;   // a file below C:\OUT there before the run, holding "old"
};

}  // namespace

TEST(WalkerFailures, EachConditionGivesItsMessageAndCode) {
  const std::vector<uint8_t> first = LocalRecord(First());
  ZipMember shortName = Plain("abc", "x");
  // The header claims ten bytes of name. The record holds "abc" and one byte of data, and the row
  // cuts that byte off, so the name read finds 3 of 10 bytes.
  shortName.nameLength = 10;
  ZipMember shortData = Plain("short.bin", std::string(100, 'd'));
  ZipMember shortHeader = Encrypted("pw");
  // The encrypted data is 12 bytes of encryption header and 15 of text, 27 in all. The row cuts 20
  // and leaves 7, too few for the header. The claimed 40 keeps the size itself large enough, so
  // the read fails and not the size check.
  shortHeader.compressedSize = 40;
  ZipMember tiny = Encrypted("pw");
  // One byte less than the 12-byte encryption header. The 11 bytes are all present, so the claimed
  // size is refused and no read falls short.
  tiny.compressedSize = 11;
  tiny.data = std::vector<uint8_t>(11, 0);
  ZipMember damaged = Plain("damaged.txt", "some text that deflates");
  damaged.method = ZIP_METHOD_DEFLATED;
  // The low three bits of 0x07 are a set final-block bit and type 3. Decoding yields no output, so
  // the message reports CRC 00000000 against that of the real content.
  damaged.data = std::vector<uint8_t>{0x07, 0x00};   // block type 3: not deflate

  const std::vector<FailureCase> cases = {
      {"seek to the ZIP start lands elsewhere", BuildZip({First()}),
       "I/O error on file.  Possible cause: file transfer error.", UNWIND_FAILED, false, nullptr,
       0x80000000u},
      {"ZIP start 0xFFFFFFFF: the failed seek's -1 is no landing", BuildZip({First()}),
       "I/O error on file.  Possible cause: file transfer error.", UNWIND_FAILED, false, nullptr,
       0xFFFFFFFFu},
      {"unknown signature", Cat({first, Bytes("PK\x09\x09")}), INVALID_HEADER, UNWIND_FAILED, true},
      {"spanning signature in a plain archive", Cat({Bytes("PK\x07\x08"), BuildZip({First()})}),
       INVALID_HEADER, UNWIND_FAILED, false},
      {"local name of 201 bytes", Cat({first, LocalRecord(Plain(std::string(201, 'n'), "x"))}),
       NAME_TOO_LONG, UNWIND_FAILED, true},
      {"central name of 201 bytes",
       Cat({first, CentralRecord(CentralNamed(std::string(201, 'n')), 0)}), NAME_TOO_LONG,
       UNWIND_FAILED, true},
      {"empty archive", {}, ReadErrorText(READ_ERROR_SIGNATURE), UNWIND_FAILED, false},
      {"signature cut short", Cat({first, Bytes("PK")}), ReadErrorText(READ_ERROR_SIGNATURE),
       UNWIND_FAILED, true},
      {"local header cut short", Cat({first, Cut(LocalRecord(Plain("b", "")), 12)}),
       ReadErrorText(READ_ERROR_LOCAL_HEADER), UNWIND_FAILED, true},
      {"name cut short", Cat({first, Cut(LocalRecord(shortName), 1)}),
       ReadErrorText(READ_ERROR_NAME), UNWIND_FAILED, true},
      {"member data cut short", Cat({first, Cut(LocalRecord(shortData), 50)}),
       ReadErrorText(READ_ERROR_DATA), UNWIND_FAILED, true},
      {"central header cut short", Cat({first, Cut(CentralRecord(First(), 0), 30)}),
       ReadErrorText(READ_ERROR_CENTRAL_HEADER), UNWIND_FAILED, true},
      {"end record cut short", Cat({first, Cut(EndRecord(1, 0, 0), 10)}),
       ReadErrorText(READ_ERROR_END_RECORD), UNWIND_FAILED, true},
      {"encryption header cut short", Cat({first, Cut(LocalRecord(shortHeader), 20)}),
       ReadErrorText(READ_ERROR_ENCRYPTION_HEADER), UNWIND_FAILED, true, "pw"},
      {"encrypted member too short for its header", Cat({first, LocalRecord(tiny)}), INVALID_HEADER,
       UNWIND_FAILED, true, "pw"},
      {"encrypted member, no password", BuildZip({First(), Encrypted("pw")}),
       "No password specified", UNWIND_FAILED, true},
      {"encrypted member, wrong password", BuildZip({First(), Encrypted("pw")}),
       "Incorrect password specified", UNWIND_FAILED, true, "other"},
      {"Cancel at the overwrite question", BuildZip({First(), Plain("old.txt", "new")}),
       "File C:\\OUT\\old.txt already exists.  Overwrite file?", UNWIND_CANCELLED, true, nullptr,
       STUB_STAND_IN_SIZE, {ANSWER_CANCEL}, false, "old.txt"},
      {"output file cannot be created (a folder of that name)",
       BuildZip({First(), Plain("docs/", ""), Plain("docs", "x")}),
       "Can't create output file: C:\\OUT\\docs", UNWIND_FAILED, true, nullptr, STUB_STAND_IN_SIZE,
       {}, true},
      {"method 12", BuildZip({First(), WithMethod(12)}), "Unsupported compression method",
       UNWIND_FAILED, true},
      {"method 6", BuildZip({First(), WithMethod(6)}), "Unsupported compression method", UNWIND_FAILED,
       true},
      {"CRC-32 mismatch", BuildZip({First(), WrongCrc()}),
       "ZIP damaged: file C:\\OUT\\bad.txt: Bad CRC 3610a686 (should be 12345678).  Possible cause: "
       "file transfer error.",
       UNWIND_FAILED, true},
      {"damaged deflate data", BuildZip({First(), damaged}),
       "ZIP damaged: file C:\\OUT\\damaged.txt: Bad CRC 00000000 (should be " +
           [] {
             // Eight hex digits and the terminating zero.
             char hex[9];
             snprintf(hex, sizeof(hex), "%08x", Crc32Of(Bytes("some text that deflates")));
             return std::string(hex);
           }() +
           ").  Possible cause: file transfer error.",
       UNWIND_FAILED, true},
  };

  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Comes before the row's own settings. The password is set only when a row has one, so the row
    // without a password, which follows rows using "pw", relies on none being left over.
    PrepareUnzip();
    if (c.password != nullptr) UsePassword(c.password);
    SfxHeader.ZipStart = c.zipStart;
    // Assigned in every row, so a 1 does not carry over to the next. The row with a folder named
    // docs needs the 1: its only box must be the create error, with no overwrite question before
    // it.
    OverwriteDefault = c.overwriteDefault ? 1 : 0;
    if (c.existing != nullptr) PlaceFile(std::string("OUT/") + c.existing, "old");
    UnzipRun run = RunUnzip(c.zip, c.answers);
    EXPECT_EQ(run.code, c.code);
    // Stops the whole test on a mismatch, since the checks below index the first box.
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, c.box);
    EXPECT_EQ(run.boxes[0].caption, "Fardel Self-Extractor");
    // A cancelled run shows only the overwrite question, which has Yes, No and Cancel buttons; the
    // other rows end in a stop box.
    EXPECT_EQ(run.boxes[0].type, c.code == UNWIND_CANCELLED ? MB_YESNOCANCEL_BUTTONS : MB_STOP_ICON);
    EXPECT_EQ(ReadFile(OnDriveC("OUT/first.txt")) == Bytes("kept on disk\n"), c.firstStays);
    if (c.existing != nullptr) {
      // Cancelling must leave the file that was there untouched.
      EXPECT_EQ(ReadFile(OnDriveC(std::string("OUT/") + c.existing)), Bytes("old"));
    }
    // However the run ended, no output file may remain open and the running flag must be clear
    // again, or the next run would start from stale state.
    EXPECT_EQ(OutputFile, 0);
    EXPECT_EQ(UnzipRunning, 0u);
  }
}

// What a failing member leaves: nothing, an empty file, or the whole file.
TEST(WalkerFailures, TheMemberBeingWrittenStaysAsFarAsItGot) {
  struct Left {
    const char* what;
    ZipMember member;
    const char* path;
    std::vector<uint8_t> content;
  };
  // Claims 5000 bytes but supplies 4500. With blocks of 2048 bytes, two are read and written, 4096
  // in all; the third needs 904 bytes and finds 404, so none of it reaches the file.
  ZipMember cut = Plain("cut.bin", std::string(5000, 'c'));
  cut.data = std::vector<uint8_t>(4500, 'c');
  cut.compressedSize = 5000;
  const std::vector<Left> cases = {
      {"unsupported method: an empty file", WithMethod(12), "OUT/packed.bin", {}},
      {"CRC mismatch: the whole file", WrongCrc(), "OUT/bad.txt", Bytes("hello")},
      {"data cut after two blocks: the two blocks", cut, "OUT/cut.bin", std::vector<uint8_t>(4096, 'c')},
  };
  for (const Left& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    // A lone local record is enough: the run fails inside this member and never gets to a central
    // directory.
    std::vector<uint8_t> zip = LocalRecord(c.member);
    UnzipRun run = RunUnzip(zip);
    EXPECT_EQ(run.code, UNWIND_FAILED);
    // Checked before the content, because an empty file is an expected result and must be told
    // apart from a missing one.
    ASSERT_TRUE(FileExists(OnDriveC(c.path)));
    EXPECT_EQ(ReadFile(OnDriveC(c.path)), c.content);
  }
}
