// fardel-sfx build --exclude: members whose names match a pattern are left
// out, folders with everything below them, before anything is read; a
// pattern that leaves nothing out is warned of.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/builder_support.h"
#include "support/host_fixture.h"

namespace {

// The fifo at the end is the probe: a build that reaches it fails, so a build that succeeds shows
// that an exclusion kept it out. p/keep/tmp.txt carries "tmp" in a file name outside the tmp
// folder, which tells patterns for the folder from patterns for the text.
void MakeTree(const std::string& work) {
  std::filesystem::create_directories(work + "/p/tmp");
  std::filesystem::create_directories(work + "/p/keep");
  for (const char* name : {"p/a.txt", "p/b.o", "p/tmp/c.txt", "p/tmp/d.o", "p/keep/tmp.txt"}) {
    WriteFile(work + "/" + name, std::string(name));
  }
  ASSERT_EQ(::mkfifo((work + "/p/tmp/pipe").c_str(), 0600), 0);
}

struct ExcludeCase {
  std::vector<std::string> patterns;
  std::vector<std::string> members;
  std::string err = "";   // a warning for each pattern that left nothing out
};

std::string LeftNothingOut(const std::string& pattern) {
  return "fardel-sfx: warning: --exclude " + pattern + " left nothing out: no member name matches it as a whole\n";
}

const ExcludeCase ExcludeCases[] = {
    {{"p/tmp"}, {"p/", "p/a.txt", "p/b.o", "p/keep/", "p/keep/tmp.txt"}},
    {{"p/tmp/"}, {"p/", "p/a.txt", "p/b.o", "p/keep/", "p/keep/tmp.txt"}},
    {{"*.o", "*/pipe"}, {"p/", "p/a.txt", "p/keep/", "p/keep/tmp.txt", "p/tmp/", "p/tmp/c.txt"}},
    {{"p/tmp/*"}, {"p/", "p/a.txt", "p/b.o", "p/keep/", "p/keep/tmp.txt", "p/tmp/"}},
    {{"*tmp*"}, {"p/", "p/a.txt", "p/b.o", "p/keep/"}},
    // Patterns that leave nothing out: a name that is no member's whole
    // name, one inside a folder already left out, a folder pattern for a
    // file. The build goes on.
    {{"bin", "tmp", "*/pipe"}, {"p/", "p/a.txt", "p/b.o", "p/keep/", "p/keep/tmp.txt", "p/tmp/", "p/tmp/c.txt", "p/tmp/d.o"},
     LeftNothingOut("bin") + LeftNothingOut("tmp")},
    {{"p/tmp", "p/tmp/c.txt", "p/a.txt/"}, {"p/", "p/a.txt", "p/b.o", "p/keep/", "p/keep/tmp.txt"},
     LeftNothingOut("p/tmp/c.txt") + LeftNothingOut("p/a.txt/")},
};

TEST(BuilderExclude, MatchingMembersAndFoldersWithTheirContentsAreLeftOut) {
  for (const ExcludeCase& c : ExcludeCases) {
    std::string work = MakeTempFolder();
    MakeTree(work);
    std::vector<std::string> args = {"build", "-q", "-o", work + "/out.exe", "--stub", WriteFakeStub(work), work + "/p"};
    for (const std::string& pattern : c.patterns) {
      args.push_back("--exclude");
      args.push_back(pattern);
    }
    ToolRun run = RunFardelSfx(args);
    ASSERT_EQ(run.exitCode, 0) << c.patterns[0] << run.err;
    EXPECT_EQ(run.err, c.err) << c.patterns[0];
    std::vector<uint8_t> file = ReadFile(work + "/out.exe");
    WalkedZip walked = WalkZip(file, HeaderOf(file).ZipStart);
    EXPECT_TRUE(walked.complete);
    std::vector<std::string> names;
    for (const WalkedMember& member : walked.members) names.push_back(member.name);
    EXPECT_EQ(names, c.members) << c.patterns[0];
  }
}

TEST(BuilderExclude, WithoutTheExclusionTheSpecialFileIsRefusedAndWithZipItIsAnError) {
  std::string work = MakeTempFolder();
  MakeTree(work);
  // "*.o" does not match the fifo, so the walk still meets it.
  ToolRun special = RunFardelSfx({"build", "-o", work + "/out.exe", "--stub", WriteFakeStub(work), work + "/p",
                                  "--exclude", "*.o"});
  EXPECT_EQ(special.exitCode, 4);
  EXPECT_EQ(special.err, "fardel-sfx: " + work + "/p/tmp/pipe: not a file or folder\n");
  // No in.zip is made here, so the expected message must come before any complaint about the
  // archive itself.
  ToolRun zip = RunFardelSfx({"build", "-o", work + "/out.exe", "--stub", work + "/stub.exe", "--zip", work + "/in.zip",
                              "--exclude", "*.o"});
  EXPECT_EQ(zip.exitCode, 2);
  EXPECT_EQ(zip.err, "fardel-sfx: --exclude leaves out files and folders, not --zip members\n");
}

}  // namespace
