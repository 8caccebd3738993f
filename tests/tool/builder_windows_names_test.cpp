// What fardel-sfx build says of member names before it writes anything,
// by the program's own rules: pairs that are one name on Windows (from
// folders and from --zip), names no Windows can create, components that
// end in a dot or a blank, and paths longer than a Windows path below the
// folder the file unpacks into. Each row gives the input, the exact
// stderr, the exit code and the files that exist afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"

namespace {

// A row prepares its inputs in folder and gives the build's arguments
// after "-o OUT --stub STUB"; {dir} in the expected text stands for the
// folder. built tells whether OUT exists afterwards; every other file in
// the folder is one the row made.
struct NameRow {
  const char* label;
  // Runs before the test lists the folder, so whatever it writes counts as input and must still be
  // there afterwards.
  std::function<std::vector<std::string>(const std::string& folder)> prepare;
  // In the table 4 goes with built false and 0 with built true, so a row whose only message is a
  // warning still expects a finished file.
  int exitCode;
  // Compared as a whole, so an empty text means the build must stay silent on stderr.
  std::string err;
  bool built;
};

// Gives the braced words a type: the lambdas in the table deduce their return type, which a bare
// braced list does not allow.
std::vector<std::string> Args(std::initializer_list<std::string> words) { return words; }

// A name ending in a slash becomes a folder entry without content, any other a file of one byte.
// The name must not be empty, because back() reads its last character. With flags left at 0 the
// UTF-8 bit is clear, which the row on OEM names depends on.
ZipMember Member(const std::string& name, uint16_t flags = 0) {
  ZipMember member = PlainMember(name, name.back() == '/' ? "" : "x");
  member.flags = flags;
  return member;
}

// The file name in.zip is repeated in ZIP_NAMES, so the two must change together. A second call in
// the same folder would overwrite the first archive.
std::string Zip(const std::string& folder, const std::vector<ZipMember>& members) {
  WriteFile(folder + "/in.zip", BuildZip(members));
  return folder + "/in.zip";
}

// The headings carry no line break, because each finding starts with its own and the row adds the
// last one. These constants must stay above NameRows, which joins them while it is initialised:
// within one file that happens in order of definition.
const std::string INPUT_NAMES = "fardel-sfx: input names that Windows cannot hold as files:";
const std::string ZIP_NAMES = "fardel-sfx: {dir}/in.zip: member names that Windows cannot hold as files:";
const std::string ONE_FILE = " are one file on Windows";
const std::string FILE_AND_FOLDER = " are a file and a folder of one name on Windows";
const std::string DEVICE = ": is a device name on Windows";
// Ends its line itself, unlike the texts above, because it closes a complete warning. From --zip a
// dropped ending only warns until two names collide; from folders it is listed among the reasons
// for refusal.
const std::string DROPPED_END = ": a component ends with a dot or a blank, which Windows drops\n";
// Counts as 48 units: 9 for C:\Users\, 20 for the placeholder and 19 for \AppData\Local\Temp.
// Below it, the relative folder row reaches 48 + 1 + 200 + 1 + 66 = 316.
const std::string ASSUMED = "the default folder, taken as C:\\Users\\<20 characters>\\AppData\\Local\\Temp";
const std::string F200(200, 'f');
const std::string N60(60, 'n');

// 32 "é" are 64 bytes of UTF-8 but 32 UTF-16 units.
std::string Accented(size_t count) {
  // The row with 70 letters tells the two counts apart: 183 for the folder, 1 for the separator, 2
  // for t and its separator and 70 for the name give 256, within 259, whereas counting 140 bytes
  // for the name would give 326.
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "\xC3\xA9";
  return text;
}

// The folder rows need a file system that keeps readme.txt and README.TXT apart. They expect
// README.TXT named first although it is made second, while the --zip rows expect the order of the
// members. Some literals are split, as in "\xC3\x84" "d/x.txt", because a hex escape would
// otherwise swallow the d. The name with a zero byte passes its length, 7, since a plain C string
// would end after the a.
const NameRow NameRows[] = {
    // Pairs from folders.
    {"a trailing dot", [](auto& d) { return Args({MakeTree(d, {"readme.txt", "readme.txt."})}); }, 4,
     INPUT_NAMES + "\n  \"{dir}/t/readme.txt.\": ends with a dot, which Windows drops\n  \"{dir}/t/readme.txt\" and "
                   "\"{dir}/t/readme.txt.\"" + ONE_FILE + "\n",
     false},
    {"a trailing blank", [](auto& d) { return Args({MakeTree(d, {"readme.txt", "readme.txt "})}); }, 4,
     INPUT_NAMES + "\n  \"{dir}/t/readme.txt \": ends with a blank, which Windows drops\n  \"{dir}/t/readme.txt\" and "
                   "\"{dir}/t/readme.txt \"" + ONE_FILE + "\n",
     false},
    {"case", [](auto& d) { return Args({MakeTree(d, {"readme.txt", "README.TXT"})}); }, 4,
     INPUT_NAMES + "\n  \"{dir}/t/README.TXT\" and \"{dir}/t/readme.txt\"" + ONE_FILE + "\n", false},
    {"a folder with a trailing dot", [](auto& d) { return Args({MakeTree(d, {"a/readme.txt", "a./readme.txt"})}); }, 4,
     INPUT_NAMES + "\n  \"{dir}/t/a.\": ends with a dot, which Windows drops\n  \"{dir}/t/a/readme.txt\" and "
                   "\"{dir}/t/a./readme.txt\"" + ONE_FILE + "\n",
     false},
    {"the case of an accented letter", [](auto& d) { return Args({MakeTree(d, {"\xC3\x89.txt", "\xC3\xA9.txt"})}); }, 4,
     INPUT_NAMES + "\n  \"{dir}/t/\xC3\x89.txt\" and \"{dir}/t/\xC3\xA9.txt\"" + ONE_FILE + "\n", false},
    {"folders that differ in an accented letter's case",
     [](auto& d) { return Args({MakeTree(d, {"\xC3\x84" "d/x.txt", "\xC3\xA4" "d/x.txt"})}); }, 4,
     INPUT_NAMES + "\n  \"{dir}/t/\xC3\x84" "d/x.txt\" and \"{dir}/t/\xC3\xA4" "d/x.txt\"" + ONE_FILE + "\n", false},
    {"a file and a folder", [](auto& d) { return Args({MakeTree(d, {"readme", "README/x.txt"})}); }, 4,
     INPUT_NAMES + "\n  \"{dir}/t/README\" and \"{dir}/t/readme\"" + FILE_AND_FOLDER + "\n", false},
    {"folders of one name are one folder", [](auto& d) { return Args({MakeTree(d, {"cfg/", "CFG/run.bat"})}); }, 0, "",
     true},
    {"sharp s is not SS", [](auto& d) { return Args({MakeTree(d, {"stra\xC3\x9F" "e.txt", "STRASSE.TXT"})}); }, 0, "",
     true},
    {"devices with a superscript digit",
     [](auto& d) { return Args({MakeTree(d, {"COM\xC2\xB9.txt", "lpt\xC2\xB3", "COM\xC2\xB2" "x"})}); }, 4,
     INPUT_NAMES + "\n  \"{dir}/t/COM\xC2\xB9.txt\"" + DEVICE + "\n  \"{dir}/t/lpt\xC2\xB3\"" + DEVICE + "\n", false},
    // Pairs and names from --zip.
    {"zip: case", [](auto& d) { return Args({"--zip", Zip(d, {Member("readme.txt"), Member("README.TXT")})}); }, 4,
     ZIP_NAMES + "\n  \"readme.txt\" and \"README.TXT\"" + ONE_FILE + "\n", false},
    {"zip: a file and a folder",
     [](auto& d) { return Args({"--zip", Zip(d, {Member("readme"), Member("README/x.txt")})}); }, 4,
     ZIP_NAMES + "\n  \"readme\" and \"README/x.txt\"" + FILE_AND_FOLDER + "\n", false},
    {"zip: a folder with a trailing dot",
     [](auto& d) { return Args({"--zip", Zip(d, {Member("a/readme.txt"), Member("a./readme.txt")})}); }, 4,
     "fardel-sfx: warning: \"a./readme.txt\"" + DROPPED_END + ZIP_NAMES +
         "\n  \"a/readme.txt\" and \"a./readme.txt\"" + ONE_FILE + "\n",
     false},
    {"zip: a trailing dot alone is only a warning", [](auto& d) { return Args({"--zip", Zip(d, {Member("notes.")})}); },
     0, "fardel-sfx: warning: \"notes.\"" + DROPPED_END, true},
    {"zip: UTF-8 names of one case",
     [](auto& d) {
       // Both members carry the UTF-8 flag, so the bytes are read as É and é, one letter in two
       // cases.
       return Args({"--zip", Zip(d, {Member("\xC3\x89.txt", ZIP_FLAG_UTF8_NAME), Member("\xC3\xA9.txt", ZIP_FLAG_UTF8_NAME)})});
     },
     4, ZIP_NAMES + "\n  \"\xC3\x89.txt\" and \"\xC3\xA9.txt\"" + ONE_FILE + "\n", false},
    {"zip: OEM names of two accents are two files",
     [](auto& d) { return Args({"--zip", Zip(d, {Member("caf\x82.txt"), Member("caf\x8A.txt")})}); }, 0, "", true},
    {"zip: folders of one name", [](auto& d) { return Args({"--zip", Zip(d, {Member("cfg/"), Member("CFG/run.bat")})}); },
     0, "", true},
    {"zip: a zero byte", [](auto& d) { return Args({"--zip", Zip(d, {Member(std::string("a\0b.txt", 7))})}); }, 4,
     ZIP_NAMES + "\n  \"a\\x00b.txt\": holds a zero byte\n", false},
    {"zip: devices and reserved characters",
     [](auto& d) {
       // The superscript two is written in UTF-8, hence the flag on that member alone. A device
       // counts inside a subfolder and with an extension too, and ok.txt must not appear in the
       // message.
       return Args({"--zip", Zip(d, {Member("sub/COM\xC2\xB2", ZIP_FLAG_UTF8_NAME), Member("a?b"), Member("LPT0.log"),
                                     Member("ok.txt")})});
     },
     4,
     ZIP_NAMES + "\n  \"sub/COM\xC2\xB2\"" + DEVICE +
         "\n  \"a?b\": holds a character that Windows does not allow in file names\n  \"LPT0.log\"" + DEVICE + "\n",
     false},
    // Paths below the folder.
    {"a path too long below a folder on a drive",
     [](auto& d) { return Args({"--folder", "C:\\" + F200, MakeTree(d, {N60 + ".txt"})}); }, 4,
     INPUT_NAMES + "\n  \"{dir}/t/" + N60 + ".txt\": 270 UTF-16 units below C:\\" + F200 +
         ", over the 259 of a Windows path\n",
     false},
    {"a path too long below a network folder",
     [](auto& d) { return Args({"--folder", "\\\\server\\" + F200, "--zip", Zip(d, {Member(N60 + ".txt")})}); }, 4,
     ZIP_NAMES + "\n  \"" + N60 + ".txt\": 274 UTF-16 units below \\\\server\\" + F200 +
         ", over the 259 of a Windows path\n",
     false},
    {"a path that may be too long below a relative folder",
     [](auto& d) { return Args({"--folder", F200, MakeTree(d, {N60 + ".txt"})}); }, 0,
     "fardel-sfx: warning: \"{dir}/t/" + N60 + ".txt\": 316 UTF-16 units below " + F200 + " in " + ASSUMED +
         ", over the 259 of a Windows path\n",
     true},
    {"lengths count UTF-16 units, not bytes",
     [](auto& d) { return Args({"--folder", "C:\\" + std::string(180, 'f'), MakeTree(d, {Accented(70)})}); }, 0, "", true},
    {"the default folder leaves room for the longest name",
     [](auto& d) { return Args({"--zip", Zip(d, {Member(std::string(200, 'z'))})}); }, 0, "", true},
};

// Works on its own copy, so the row stays unchanged. Each search starts again at the front, so the
// loop ends only if folder does not itself contain {dir}.
std::string Expand(std::string text, const std::string& folder) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, folder);
  return text;
}

TEST(BuilderWindowsNames, EachRowGivesItsMessagesExitCodeAndFiles) {
  for (const NameRow& row : NameRows) {
    SCOPED_TRACE(row.label);
    // A fresh folder for each row keeps one row's in.zip, tree or output out of the next row's
    // file list.
    std::string folder = MakeTempFolder();
    std::string stub = WriteFakeStub(folder);
    std::vector<std::string> args = {"build", "-q", "-o", folder + "/out.exe", "--stub", stub};
    std::vector<std::string> rest = row.prepare(folder);
    args.insert(args.end(), rest.begin(), rest.end());
    // Must come after the stub and the inputs are written and before the run, so that any
    // difference later is the build's doing.
    std::set<std::string> before = FilesBelow(folder);
    ToolRun run = RunFardelSfx(args);
    // EXPECT rather than ASSERT lets the remaining checks and rows run after a mismatch.
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.err, Expand(row.err, folder));
    EXPECT_EQ(run.out, "");
    if (row.built) before.insert("out.exe");
    // Comparing whole sets also catches a temporary file left behind after a refusal, or an input
    // that the build removed.
    EXPECT_EQ(FilesBelow(folder), before);
  }
}

}  // namespace
