// One file on Windows under two member names: a member whose name Windows
// takes for a file this run wrote (other case, trailing dots and blanks, a
// "." level, the OEM and the flagged form of one name) ends the run with
// message 43 before anything is written, overwrite on or off; so does one
// whose name reaches an existing file that the system reports under
// another name (an 8.3 alias, stood in for by PosixSetShortName). A file
// that was there before the run is not the run's: it gets the overwrite
// question, and a member passed over at it leaves it not the run's either.
// Folders of one name merge. A name holding a zero byte, which would be
// cut to another member's name, is message 39. Each row gives the boxes,
// the code and exactly the files and folders below C:\OUT afterwards.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_state.h"
#include "common/recovery.h"
#include "platform/posix/posix_hooks.h"
#include "support/unzip_support.h"

namespace {

struct Stored {
  std::string name;   // the bytes of the local header's name
  std::string content;
  uint16_t flags = 0;
};

struct Box {
  std::string text;
  uint32_t type;
  bool operator==(const Box& other) const { return text == other.text && type == other.type; }
};

void PrintTo(const Box& box, std::ostream* out) { *out << box.type << " \"" << box.text << "\""; }

Box SameFile(const std::string& path) {
  return {"File \"" + path +
              "\" would replace another file of its name on Windows, unzipped or found before it; unzip "
              "cancelled.",
          MB_STOP_ICON};
}

Box Question(const std::string& path) {
  return {"File " + path + " already exists.  Overwrite file?", MB_YESNOCANCEL_BUTTONS};
}

Box NotAllowed(const std::string& name) {
  return {"File name \"" + name +
              "\" names a device or holds a character that Windows does not allow, unzip operation cancelled.",
          MB_STOP_ICON};
}

using Tree = std::map<std::string, std::string>;

struct SameFileCase {
  const char* what;
  std::vector<Stored> members;
  Tree before;                                            // files below C:\OUT before the run
  std::vector<std::pair<std::string, std::string>> aliases;   // short name, long name, in C:\OUT
  bool overwrite;
  std::vector<int> answers;
  std::vector<Box> boxes;
  int code;
  Tree after;
};

constexpr uint16_t UTF8 = ZIP_FLAG_UTF8_NAME;
const std::string ZERO(1, '\0');

void ExpectOutcomes(const std::vector<SameFileCase>& cases) {
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareUnzip();
    for (const auto& [path, text] : c.before) PlaceFile("OUT/" + path, text);
    for (const auto& [alias, longName] : c.aliases) {
      ASSERT_TRUE(PosixSetShortName(OnDriveC("OUT").c_str(), alias.c_str(), longName.c_str()));
    }
    OverwriteDefault = c.overwrite ? 1 : 0;
    std::vector<ZipMember> members;
    for (const Stored& s : c.members) {
      members.push_back(Plain(s.name, s.content));
      members.back().flags = s.flags;
    }
    UnzipRun run = RunUnzip(BuildZip(members), c.answers);
    std::vector<Box> boxes;
    for (const RecordedBox& box : run.boxes) boxes.push_back({box.text, box.type});
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(ContentsBelowOut(), c.after);
    EXPECT_EQ(OutputFile, 0);
  }
}

}  // namespace

TEST(WalkerSameFile, ASecondNameOfAFileOfThisRunEndsTheRun) {
  const Stored readme = {"readme.txt", "one"};
  const Stored after = {"after.txt", "never"};
  const Tree readmeOnly = {{"readme.txt", "one"}};
  const std::vector<SameFileCase> cases = {
      {"other case", {readme, {"README.TXT", "two"}, after}, {}, {}, false, {},
       {SameFile("C:\\OUT\\README.TXT")}, UNWIND_FAILED, readmeOnly},
      {"other case, overwrite on", {readme, {"README.TXT", "two"}, after}, {}, {}, true, {},
       {SameFile("C:\\OUT\\README.TXT")}, UNWIND_FAILED, readmeOnly},
      {"the same name twice", {readme, {"readme.txt", "two"}}, {}, {}, false, {}, {SameFile("C:\\OUT\\readme.txt")},
       UNWIND_FAILED, readmeOnly},
      {"a trailing dot", {readme, {"readme.txt.", "two"}}, {}, {}, false, {}, {SameFile("C:\\OUT\\readme.txt.")},
       UNWIND_FAILED, readmeOnly},
      {"a trailing blank", {readme, {"readme.txt ", "two"}}, {}, {}, false, {}, {SameFile("C:\\OUT\\readme.txt ")},
       UNWIND_FAILED, readmeOnly},
      {"E acute and e acute, flagged", {{"\xC3\x89.txt", "one", UTF8}, {"\xC3\xA9.txt", "two", UTF8}}, {}, {}, false,
       {}, {SameFile("C:\\OUT\\\xC3\xA9.txt")}, UNWIND_FAILED, {{"\xC3\x89.txt", "one"}}},
      {"the OEM and the flagged form of one name", {{"caf\x82.txt", "one"}, {"CAF\xC3\x89.TXT", "two", UTF8}}, {}, {},
       false, {}, {SameFile("C:\\OUT\\CAF\xC3\x89.TXT")}, UNWIND_FAILED, {{"caf\xC3\xA9.txt", "one"}}},
      // The host's file system keeps "a." as a folder of its own, which
      // Windows would take for "a"; the member's file is never written.
      {"a folder's trailing dot", {{"a/readme.txt", "one"}, {"a./readme.txt", "two"}}, {}, {}, false, {},
       {SameFile("C:\\OUT\\a.\\readme.txt")}, UNWIND_FAILED, {{"a/", ""}, {"a/readme.txt", "one"}, {"a./", ""}}},
      {"a \".\" level", {{"./x.txt", "one"}, {"x.txt", "two"}}, {}, {}, false, {}, {SameFile("C:\\OUT\\x.txt")},
       UNWIND_FAILED, {{"x.txt", "one"}}},
      {"a separator of the other kind", {{"d/x.txt", "one"}, {"D\\X.txt", "two"}}, {}, {}, false, {},
       {SameFile("C:\\OUT\\D\\X.txt")}, UNWIND_FAILED, {{"d/", ""}, {"d/x.txt", "one"}, {"D/", ""}}},
  };
  ExpectOutcomes(cases);
}

TEST(WalkerSameFile, FoldersMergeAndFilesFromBeforeTheRunGetTheQuestion) {
  const std::vector<SameFileCase> cases = {
      // On Windows one folder; the host's file system makes two.
      {"a folder and a file in it by another case", {{"cfg/", ""}, {"CFG/run.bat", "run"}}, {}, {}, false, {}, {},
       RUN_COMPLETED, {{"cfg/", ""}, {"CFG/", ""}, {"CFG/run.bat", "run"}}},
      {"a folder entry twice by two cases", {{"cfg/", ""}, {"CFG/", ""}, {"cfg/a.txt", "a"}}, {}, {}, false, {}, {},
       RUN_COMPLETED, {{"cfg/", ""}, {"CFG/", ""}, {"cfg/a.txt", "a"}}},
      {"a file from before, No", {{"readme.txt", "new"}}, {{"readme.txt", "old"}}, {}, false, {ANSWER_NO},
       {Question("C:\\OUT\\readme.txt")}, RUN_COMPLETED, {{"readme.txt", "old"}}},
      {"a file from before, Yes", {{"readme.txt", "new"}}, {{"readme.txt", "old"}}, {}, false, {ANSWER_YES},
       {Question("C:\\OUT\\readme.txt")}, RUN_COMPLETED, {{"readme.txt", "new"}}},
      {"a file from before, overwrite on", {{"readme.txt", "new"}}, {{"readme.txt", "old"}}, {}, true, {}, {},
       RUN_COMPLETED, {{"readme.txt", "new"}}},
      {"passed over at the question, then named again: asked again", {{"readme.txt", "new"}, {"readme.txt", "again"}},
       {{"readme.txt", "old"}}, {}, false, {ANSWER_NO, ANSWER_NO},
       {Question("C:\\OUT\\readme.txt"), Question("C:\\OUT\\readme.txt")}, RUN_COMPLETED, {{"readme.txt", "old"}}},
      {"replaced at the question, it is the run's", {{"readme.txt", "new"}, {"README.TXT", "again"}},
       {{"readme.txt", "old"}}, {}, false, {ANSWER_YES},
       {Question("C:\\OUT\\readme.txt"), SameFile("C:\\OUT\\README.TXT")}, UNWIND_FAILED, {{"readme.txt", "new"}}},
      {"a name with a zero byte, which would be another member's", {{"bad", "one"}, {"bad" + ZERO + ".txt", "two"}},
       {}, {}, true, {}, {NotAllowed("bad")}, UNWIND_FAILED, {{"bad", "one"}}},
      {"a flagged name with a zero byte", {{"bad" + ZERO + ".txt", "two", UTF8}}, {}, {}, true, {},
       {NotAllowed("bad")}, UNWIND_FAILED, {}},
  };
  ExpectOutcomes(cases);
}

// Windows reports a file found by its short name under its long name; the
// member's name is another, so the member is refused, before the question
// and with overwrite on alike. The long name itself is the file's own.
TEST(WalkerSameFile, AMemberReachingAFileByItsShortNameEndsTheRun) {
  const Tree before = {{"longfilename.txt", "long"}};
  const std::vector<std::pair<std::string, std::string>> alias = {{"LONGFI~1.TXT", "longfilename.txt"}};
  const std::vector<SameFileCase> cases = {
      {"the short name", {{"first.txt", "first"}, {"LONGFI~1.TXT", "short"}, {"after.txt", "never"}}, before, alias,
       false, {}, {SameFile("C:\\OUT\\LONGFI~1.TXT")}, UNWIND_FAILED,
       {{"first.txt", "first"}, {"longfilename.txt", "long"}}},
      {"the short name, overwrite on", {{"LONGFI~1.TXT", "short"}}, before, alias, true, {},
       {SameFile("C:\\OUT\\LONGFI~1.TXT")}, UNWIND_FAILED, before},
      {"the short name in lower case", {{"longfi~1.txt", "short"}}, before, alias, false, {},
       {SameFile("C:\\OUT\\longfi~1.txt")}, UNWIND_FAILED, before},
      {"the long name", {{"longfilename.txt", "new"}}, before, alias, false, {ANSWER_NO},
       {Question("C:\\OUT\\longfilename.txt")}, RUN_COMPLETED, before},
      {"a short name whose file is not there", {{"LONGFI~1.TXT", "short"}}, {}, alias, false, {}, {}, RUN_COMPLETED,
       {{"LONGFI~1.TXT", "short"}}},
  };
  ExpectOutcomes(cases);
}
