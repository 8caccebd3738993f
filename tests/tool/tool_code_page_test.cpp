// --codepage in info, test and extract, and what the three report of a
// file whose member names are one on Windows: each row names a file, a
// command and a code page, and gives the exact exit code, stdout lines
// and stderr; and the trailer texts as the builder stores them and info
// shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/sfx_header.h"
#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"
#include "tools/fardel-sfx/unpack/extract_command.h"
#include "tools/fardel-sfx/read/name_collisions.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// Builds small self-extractors, runs the tool on them and compares its exit code, output lines and
// errors with tables. Accents, CaseTwins and FileAndFolder make their files through BuildFile,
// which builds from a hand-made archive and can then overwrite names in the built bytes.
// CodePageRows pairs those makers with a command and its options; TextRows pairs build options
// with the bytes stored in the trailer and the lines info shows for them. Rows work in temporary
// folders of their own, because the file names inside a folder are fixed.
ZipMember Member(const std::string& name, uint16_t flags = 0) {
  // A name that ends in a slash is a folder and gets no data; other members hold one byte, hence
  // the sizes of 1 in the rows below. The name must not be empty, since back() needs a last
  // character.
  ZipMember member = PlainMember(name, name.back() == '/' ? "" : "x");
  member.flags = flags;
  return member;
}

// A self-extractor of members copied from an archive built by hand; then
// each (from, to) byte string is put in place of the other wherever it is,
// for names the builder refuses.
std::string BuildFile(const std::string& folder, const std::vector<ZipMember>& members,
                      const std::vector<std::pair<std::string, std::string>>& renames = {}) {
  WriteFile(folder + "/in.zip", BuildZip(members));
  std::string file = folder + "/names.exe";
  ToolRun run = RunFardelSfx({"build", "-q", "-o", file, "--stub", WriteFakeStub(folder), "--zip", folder + "/in.zip"});
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
  // string.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<uint8_t> bytes = ReadFile(file);
  for (const auto& [from, to] : renames) {
    // The text is a searchable copy of the bytes, taken anew for each pair, so a later pair sees
    // what an earlier one changed.
    std::string text(bytes.begin(), bytes.end());
    // Goes on to the end of the file, because a ZIP names a member twice, in its local header and
    // in its central record, and the two must still agree.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
      // The two strings must be of equal length: the bytes are overwritten in place, so a longer
      // one would run over what follows and a shorter one would leave a tail of the old name.
      std::copy(to.begin(), to.end(), bytes.begin() + at);
      text.replace(at, to.size(), to);
    }
  }
  WriteFile(file, bytes);
  return file;
}

// café.txt and cafè.txt in code page 437 (é is 0x82, è 0x8A), without the
// UTF-8 flag: two names on a Western Windows and where the system code
// page is UTF-8; on a Japanese one both bytes lead a double-byte
// character that the dot does not end, and both names read "caf・.txt".
std::string Accents(const std::string& folder) {
  // The hex escapes end at the dot, which is no hex digit. Member's default flags of 0 leave the
  // names unflagged, so the code page decides how they read.
  return BuildFile(folder, {Member("caf\x82.txt"), Member("caf\x8A.txt")});
}

// readme.txt and README.TXT: the second is README.TXY at the build.
std::string CaseTwins(const std::string& folder) {
  return BuildFile(folder, {Member("readme.txt"), Member("README.TXY")}, {{"README.TXY", "README.TXT"}});
}

// A file readme and a member README/x.txt that needs a folder of its name.
std::string FileAndFolder(const std::string& folder) {
  // READMF does not clash with readme at the build; the replacement has the same 12 bytes and
  // brings the clash in afterwards.
  return BuildFile(folder, {Member("readme"), Member("READMF/x.txt")}, {{"READMF/x.txt", "README/x.txt"}});
}

// U+30FB in UTF-8, the form in which the tool prints names. It is a plain array, so the rows wrap
// it in std::string where a + would otherwise have two pointers to add.
const char KATAKANA_DOT_NAME[] = "caf\xE3\x83\xBB.txt";

struct CodePageRow {
  const char* label;
  // Makes the row's file inside the given folder and returns its path.
  std::function<std::string(const std::string& folder)> file;
  // An argument that is exactly "out" becomes a path in the row's folder.
  std::vector<std::string> args;   // the command and its options; the file goes last
  int exitCode;
  // Compared as whole lines, leading blanks included, but in no order; lines of stdout that are
  // not named here pass unnoticed.
  std::vector<std::string> lines;   // lines stdout must hold
  // The whole of stderr once the folder's path is cut out, so an empty string demands silence.
  std::string err;
};

// The start of test's report on stderr; info puts its collisions on stdout instead. It must stand
// above the table, as globals of one file are initialized in the order of their definitions.
const std::string COLLISION = "fardel-sfx: Windows name collision: ";

// The same two bytes give different verdicts by code page: in OEM 866, 0x82 is U+0412 and 0x8A is
// U+041A, so the Russian row has two names and exits with 0, while 932 makes them one. For a pair
// that is one file, test skips the second and counts 1 file, but extract stops with
// EXIT_RUN_FAILED. A file and a folder of one name are both tested, so that count is 2.
const CodePageRow CodePageRows[] = {
    {"a Western Windows", Accents, {"info"}, 0,
     {"code page        1252 (OEM 437)", "           1           1  stored    no         2024-05-06 11:17:56  caf\xC3\xA9.txt",
      "           1           1  stored    no         2024-05-06 11:17:56  caf\xC3\xA8.txt"},
     ""},
    {"the UTF-8 setting reads unflagged names as 437", Accents, {"info", "--codepage", "65001"}, 0,
     {"code page        65001 (UTF-8; names without the UTF-8 flag read as OEM 437)",
      "           1           1  stored    no         2024-05-06 11:17:56  caf\xC3\xA9.txt",
      "           1           1  stored    no         2024-05-06 11:17:56  caf\xC3\xA8.txt"},
     ""},
    {"a Japanese Windows", Accents, {"info", "--codepage", "932"}, EXIT_NAME_COLLISION,
     {"code page        932 (OEM 932)",
      "           1           1  stored    no         2024-05-06 11:17:56  " + std::string(KATAKANA_DOT_NAME),
      "collision        \"" + std::string(KATAKANA_DOT_NAME) + "\" and \"" + KATAKANA_DOT_NAME +
          "\" are one file on Windows",
      "directory        lists the members the walk found"},
     ""},
    {"test on a Japanese Windows", Accents, {"test", "-v", "--codepage=932"}, EXIT_NAME_COLLISION,
     {"code page 932 (OEM 932)", "    testing: " + std::string(KATAKANA_DOT_NAME) + "   OK",
      "    testing: " + std::string(KATAKANA_DOT_NAME) + "   SKIPPED (its name is an earlier member's on Windows)",
      "1 file tested, every CRC-32 matched"},
     COLLISION + "\"" + KATAKANA_DOT_NAME + "\" and \"" + KATAKANA_DOT_NAME + "\" are one file on Windows\n"},
    {"test on a Western Windows", Accents, {"test", "-v", "--codepage", "1252"}, 0,
     {"code page 1252 (OEM 437)", "2 files tested, every CRC-32 matched"}, ""},
    {"a Russian Windows", Accents, {"extract", "-v", "--codepage", "1251", "-d", "out"}, 0,
     {"code page 1251 (OEM 866)", "  unpacking: caf\xD0\x92.txt", "  unpacking: caf\xD0\x9A.txt"}, ""},
    {"case", CaseTwins, {"info"}, EXIT_NAME_COLLISION,
     {"collision        \"readme.txt\" and \"README.TXT\" are one file on Windows"}, ""},
    {"test of case", CaseTwins, {"test"}, EXIT_NAME_COLLISION, {"1 file tested, every CRC-32 matched"},
     COLLISION + "\"readme.txt\" and \"README.TXT\" are one file on Windows\n"},
    {"extract stops where the program stops", CaseTwins, {"extract", "-d", "out"}, EXIT_RUN_FAILED,
     {"  unpacking: readme.txt"},
     "fardel-sfx: File \"out/README.TXT\" would replace another file of its name on Windows, unzipped or found "
     "before it; unzip cancelled.\nfardel-sfx: Unzip Aborted\n"},
    {"a file and a folder", FileAndFolder, {"info"}, EXIT_NAME_COLLISION,
     {"collision        \"readme\" and \"README/x.txt\" are a file and a folder of one name on Windows"}, ""},
    {"test of a file and a folder", FileAndFolder, {"test"}, EXIT_NAME_COLLISION,
     {"2 files tested, every CRC-32 matched"},
     COLLISION + "\"readme\" and \"README/x.txt\" are a file and a folder of one name on Windows\n"},
    {"an unsupported code page", CaseTwins, {"info", "--codepage", "1200"}, 2, {},
     "fardel-sfx: option --codepage takes one of 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1257, "
     "1258, 65001, not 1200\n"},
    {"a code page that is no number", CaseTwins, {"test", "--codepage", "utf8"}, 2, {},
     "fardel-sfx: option --codepage takes one of 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1257, "
     "1258, 65001, not utf8\n"},
};

TEST(ToolCodePage, EachRowGivesItsExitCodeLinesAndErrors) {
  for (const CodePageRow& row : CodePageRows) {
    SCOPED_TRACE(row.label);
    std::string folder = MakeTempFolder();
    std::string file = row.file(folder);
    std::vector<std::string> args = row.args;
    for (std::string& arg : args) {
      // Keeps what extract writes inside the temporary folder. The match is on the whole argument,
      // so the rows give -d and out as separate strings.
      if (arg == "out") arg = folder + "/out";
    }
    args.push_back(file);
    ToolRun run = RunFardelSfx(args);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.out;
    std::vector<std::string> lines = Lines(run.out);
    for (const std::string& line : row.lines) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << run.out;
    }
    std::string err = run.err;
    // Cuts the folder out wherever it occurs, as its name is not known to the table:
    // "<folder>/out/README.TXT" is compared as "out/README.TXT". Each pass shortens the string, so
    // the loop ends.
    for (size_t at; (at = err.find(folder + "/")) != std::string::npos;) err.erase(at, folder.size() + 1);
    EXPECT_EQ(err, row.err);
  }
}

TEST(ToolCodePage, InfoJsonGivesTheCodePagesAndTheCollisions) {
  std::string folder = MakeTempFolder();
  std::string file = CaseTwins(folder);
  ToolRun run = RunFardelSfx({"info", "--json", "--codepage", "1250", file});
  // A collision changes the exit code but does not cut the report short: stdout must still parse
  // as complete JSON below.
  EXPECT_EQ(run.exitCode, EXIT_NAME_COLLISION);
  WriteFile(folder + "/info.json", run.out);
  // The numbers 0 and 1 are the members' places in the archive, counted from zero. The OEM page
  // 852 is not given on the command line; it follows from 1250.
  EXPECT_TRUE(RunPython("import json\n"
                        "info = json.load(open('" + folder + "/info.json'))\n"
                        "assert info['codePage'] == {'ansi': 1250, 'oem': 852}, info['codePage']\n"
                        "assert info['collisions'] == [{'first': 0, 'second': 1, 'firstName': 'readme.txt',\n"
                        "    'secondName': 'README.TXT', 'kind': 'same file'}], info['collisions']\n"));
  ToolRun sound = RunFardelSfx({"info", "--json", Accents(MakeTempFolder())});
  EXPECT_EQ(sound.exitCode, EXIT_DONE);
  // Without a collision the key stays, with an empty list, so a reader of the JSON need not test
  // for its presence.
  EXPECT_NE(sound.out.find("\n  \"collisions\": [],\n"), std::string::npos) << sound.out;
}

// ---- Trailer texts ---------------------------------------------------------

struct TextRow {
  const char* label;
  std::vector<std::string> options;
  bool marked;                      // SFX_FLAG_UTF8_TEXTS set
  // Compared with the bytes from TrailerStart up to ZipStart; empty means that they are not
  // checked.
  std::string stored;               // the trailer's bytes from the folder text on
  std::string err;                  // of the build
  std::vector<std::string> lines;   // lines info prints (with --codepage 1251 when the label says so)
  // Has a default so that rows which run info without options can leave it out.
  std::vector<std::string> infoOptions = {};
};

// The literal is split before the e, which is a hex digit and would otherwise be read as part of
// the \x9F escape.
const std::string GRUESSE = "Gr\xC3\xBC\xC3\x9F" "e";   // Grüße in UTF-8
// 0xE9 opens a three-byte sequence in UTF-8 and t cannot continue it, which makes the text invalid
// there. Code page 1251 reads the same byte as U+0439, the letter a later row expects.
const std::string ETE_1252 = "\xE9t\xE9";             // été in code page 1252, not UTF-8

// The stored bytes are five texts, each ended by a zero: two empty ones, the message, the title
// and another empty one. "Go?" and "Demo" thus take 1 + 1 + 4 + 5 + 1 = 12 bytes. The length is
// passed to std::string because it would otherwise stop at the first zero. The longest title is 32
// + 16 + 8 * 2 = 64 bytes, exactly the limit.
const TextRow TextRows[] = {
    {"ASCII texts are stored unmarked", {"--message", "Go?", "--title", "Demo"}, false,
     std::string("\0\0Go?\0Demo\0\0", 12), "",
     {"texts            unmarked, read in code page 1252", "message          \"Go?\""}},
    {"a UTF-8 text marks them all", {"--message", GRUESSE, "--title", "Demo"}, true,
     std::string("\0\0", 2) + GRUESSE + std::string("\0Demo\0\0", 7), "",
     {"texts            UTF-8 (SFX_FLAG_UTF8_TEXTS)", "message          \"" + GRUESSE + "\"", "title            \"Demo\""}},
    {"a text in another code page is stored as typed", {"--message", ETE_1252}, false,
     std::string("\0\0", 2) + ETE_1252 + std::string("\0\0\0", 3), "",
     {"texts            unmarked, read in code page 1252", "message          \"\xC3\xA9t\xC3\xA9\""}},
    {"and read in the code page chosen", {"--message", ETE_1252}, false,
     std::string("\0\0", 2) + ETE_1252 + std::string("\0\0\0", 3), "",
     {"texts            unmarked, read in code page 1251", "message          \"\xD0\xB9t\xD0\xB9\""}, {"--codepage", "1251"}},
    {"a mix leaves them unmarked", {"--message", GRUESSE, "--title", ETE_1252}, false,
     std::string("\0\0", 2) + GRUESSE + std::string("\0", 1) + ETE_1252 + std::string("\0\0", 2),
     "fardel-sfx: warning: --title is not valid UTF-8: the texts are stored unmarked, in the code page of the "
     "Windows that runs the file\n",
     {"texts            unmarked, read in code page 1252"}},
    {"the longest title in UTF-8", {"--title", std::string(32, 'x') + std::string(16, 'y') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
     true, "", "", {"texts            UTF-8 (SFX_FLAG_UTF8_TEXTS)"}},
};

TEST(ToolCodePage, TrailerTextsAreStoredMarkedOrAsTypedAndShownDecoded) {
  for (const TextRow& row : TextRows) {
    SCOPED_TRACE(row.label);
    std::string folder = MakeTempFolder();
    WriteFile(folder + "/a.txt", std::string("a"));
    std::vector<std::string> args = {"build", "-q", "-o", folder + "/t.exe", "--stub", WriteFakeStub(folder)};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.push_back(folder + "/a.txt");
    ToolRun built = RunFardelSfx(args);
    // Ends the whole test on failure, since the steps below read the header out of the built file.
    ASSERT_EQ(built.exitCode, 0) << built.err;
    // The mixed row gets a warning here although its build exits with 0.
    EXPECT_EQ(built.err, row.err);
    std::vector<uint8_t> file = ReadFile(folder + "/t.exe");
    SfxHeaderRecord header = HeaderOf(file);
    // The mark covers the texts together: one that is not valid UTF-8 leaves it off even if
    // another one is.
    EXPECT_EQ((header.Flags & SFX_FLAG_UTF8_TEXTS) != 0, row.marked);
    if (!row.stored.empty()) {
      // TrailerStart and ZipStart are offsets from the start of the file, so they index its bytes
      // directly.
      EXPECT_EQ(std::string(file.begin() + header.TrailerStart, file.begin() + header.ZipStart), row.stored);
    }
    std::vector<std::string> info = {"info"};
    info.insert(info.end(), row.infoOptions.begin(), row.infoOptions.end());
    info.push_back(folder + "/t.exe");
    ToolRun shown = RunFardelSfx(info);
    EXPECT_EQ(shown.exitCode, 0);
    std::vector<std::string> lines = Lines(shown.out);
    for (const std::string& line : row.lines) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << shown.out;
    }
  }
}

// Limits count stored bytes: 33 "é" are 66 bytes.
TEST(ToolCodePage, TextLimitsCountStoredBytes) {
  std::string folder = MakeTempFolder();
  WriteFile(folder + "/a.txt", std::string("a"));
  std::string title;
  // 33 characters would fit a limit of 64 if characters were counted, so the refusal below proves
  // that bytes are.
  for (int i = 0; i < 33; ++i) title += "\xC3\xA9";
  ToolRun run = RunFardelSfx({"build", "-q", "-o", folder + "/t.exe", "--stub", WriteFakeStub(folder), "--title", title,
                              folder + "/a.txt"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "fardel-sfx: title is 66 bytes, at most 64 fit\n");
  // A refused build must leave no output file behind.
  EXPECT_FALSE(FileExists(folder + "/t.exe"));
}

}  // namespace
