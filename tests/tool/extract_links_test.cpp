// fardel-sfx extract and the symbolic links it meets below its target
// folder: a link on the way to a member's path, or at the path itself,
// dangling or not, ends the run with the program's message for a file or
// folder that cannot be created and a line naming the link, and nothing
// is written through it; --follow-links follows them; the target folder
// itself may be a link. Each case lists every entry below its base folder
// afterwards, outside the target too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "tools/fardel-sfx/unpack/extract_command.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// An archive of top.txt and the folder ein with readme.txt ("top.txt",
// "ein/", "ein/readme.txt"), or of ein/sub/deep.txt ("ein/", "ein/sub/",
// "ein/sub/deep.txt"), built in folder.
std::string BuildArchive(const std::string& folder, bool deep, const std::vector<std::string>& options = {}) {
  std::string source = folder + (deep ? "/deep" : "/flat");
  std::filesystem::create_directories(source + "/ein/sub");
  std::vector<std::string> inputs;
  if (deep) {
    WriteFile(source + "/ein/sub/deep.txt", std::string("deep\n"));
  } else {
    std::filesystem::remove(source + "/ein/sub");
    WriteFile(source + "/top.txt", std::string("top\n"));
    WriteFile(source + "/ein/readme.txt", std::string("readme\n"));
    inputs.push_back(source + "/top.txt");
  }
  inputs.push_back(source + "/ein");
  std::string file = source + ".exe";
  std::vector<std::string> args = {"build", "-q", "--stub", WriteFakeStub(folder), "-o", file};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), inputs.begin(), inputs.end());
  ToolRun run = RunFardelSfx(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return file;
}

// The tool run in folder, nothing on its standard input.
ToolRun RunIn(const std::string& folder, const std::vector<std::string>& args) {
  std::vector<std::string> shellArgs = {"-c", "cd '" + folder + "' && exec \"$0\" \"$@\" < /dev/null",
                                        FARDEL_BINARY_DIR "/fardel-sfx"};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return RunProgram("sh", shellArgs);
}

std::string Text(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

const std::string LINK_NOTE =
    ": a symbolic link: extract writes through no link below the target folder (--follow-links does)\n";

}  // namespace

TEST(ExtractLinks, NothingIsWrittenThroughALinkBelowTheTarget) {
  struct Case {
    const char* what;
    bool deep;                          // the archive of ein/sub/deep.txt
    std::vector<std::string> folders;   // made below the base first
    std::vector<std::string> links;     // "name=target" links below the base; "name=" a file holding "keep\n"
    std::vector<std::string> options;   // beside -d out
    int exitCode;
    std::string err;                    // "B/" stands for the base folder
    std::set<std::string> entries;      // every entry below the base afterwards
    std::string target = "out";         // -d, below the base
  };
  const std::vector<Case> cases = {
      {"a link to a folder outside, in the way of a file",
       false,
       {"out", "outside"},
       {"out/ein=../outside"},
       {},
       EXIT_RUN_FAILED,
       "fardel-sfx: Can't create output file: B/out/ein/readme.txt\nfardel-sfx: B/out/ein" + LINK_NOTE +
           "fardel-sfx: Unzip Aborted\n",
       {"out", "out/top.txt", "out/ein", "outside"}},
      {"a dangling link in the way of a file",
       false,
       {"out", "outside"},
       {"out/ein=../outside/none"},
       {},
       EXIT_RUN_FAILED,
       "fardel-sfx: Can't create output file: B/out/ein/readme.txt\nfardel-sfx: B/out/ein" + LINK_NOTE +
           "fardel-sfx: Unzip Aborted\n",
       {"out", "out/top.txt", "out/ein", "outside"}},
      {"a link to a folder outside, in the way of a folder",
       true,
       {"out", "outside"},
       {"out/ein=../outside"},
       {},
       EXIT_RUN_FAILED,
       "fardel-sfx: Could not create \"B/out/ein/sub\" - unzip operation cancelled.\nfardel-sfx: B/out/ein" +
           LINK_NOTE + "fardel-sfx: Unzip Aborted\n",
       {"out", "out/ein", "outside"}},
      {"a dangling link at the file's own path, overwritten",
       false,
       {"out/ein", "outside"},
       {"out/ein/readme.txt=../../outside/planted.txt"},
       {"--overwrite"},
       EXIT_RUN_FAILED,
       "fardel-sfx: Can't create output file: B/out/ein/readme.txt\nfardel-sfx: B/out/ein/readme.txt" + LINK_NOTE +
           "fardel-sfx: Unzip Aborted\n",
       {"out", "out/top.txt", "out/ein", "out/ein/readme.txt", "outside"}},
      {"a dangling link at the file's own path, kept",
       false,
       {"out/ein", "outside"},
       {"out/ein/readme.txt=../../outside/planted.txt"},
       {"--no-overwrite"},
       EXIT_FILES_KEPT,
       "",   // -q: the kept file is told by the exit code alone
       {"out", "out/top.txt", "out/ein", "out/ein/readme.txt", "outside"}},
      {"a link to a file outside at the file's own path",
       false,
       {"out/ein", "outside"},
       {"outside/victim.txt=", "out/ein/readme.txt=../../outside/victim.txt"},
       {"--overwrite"},
       EXIT_RUN_FAILED,
       "fardel-sfx: Can't create output file: B/out/ein/readme.txt\nfardel-sfx: B/out/ein/readme.txt" + LINK_NOTE +
           "fardel-sfx: Unzip Aborted\n",
       {"out", "out/top.txt", "out/ein", "out/ein/readme.txt", "outside", "outside/victim.txt"}},
      {"--follow-links writes through a link that is there",
       false,
       {"out", "outside"},
       {"out/ein=../outside"},
       {"--follow-links"},
       EXIT_DONE,
       "",
       {"out", "out/top.txt", "out/ein", "outside", "outside/readme.txt"}},
      {"--follow-links through a dangling link at the file's path",
       false,
       {"out/ein", "outside"},
       {"out/ein/readme.txt=../../outside/planted.txt"},
       {"--follow-links", "--overwrite"},
       EXIT_DONE,
       "",
       {"out", "out/top.txt", "out/ein", "out/ein/readme.txt", "outside", "outside/planted.txt"}},
      {"the target folder itself is a link",
       false,
       {"real"},
       {"out=real"},
       {},
       EXIT_DONE,
       "",
       {"out", "real", "real/top.txt", "real/ein", "real/ein/readme.txt"}},
      {"a link below a target that is a link",
       false,
       {"real", "outside"},
       {"out=real", "real/ein=../outside"},
       {},
       EXIT_RUN_FAILED,
       "fardel-sfx: Can't create output file: B/out/ein/readme.txt\nfardel-sfx: B/out/ein" + LINK_NOTE +
           "fardel-sfx: Unzip Aborted\n",
       {"out", "real", "real/top.txt", "real/ein", "outside"}},
      {"a link above the target folder",
       false,
       {"real/out"},
       {"via=real"},
       {},
       EXIT_DONE,
       "",
       {"via", "real", "real/out", "real/out/top.txt", "real/out/ein", "real/out/ein/readme.txt"},
       "via/out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string work = MakeTempFolder();
    std::string file = BuildArchive(work, c.deep);
    std::string base = work + "/base";
    std::filesystem::create_directory(base);
    for (const std::string& folder : c.folders) std::filesystem::create_directories(base + "/" + folder);
    for (const std::string& link : c.links) {
      size_t equals = link.find('=');
      std::string name = base + "/" + link.substr(0, equals);
      if (equals + 1 == link.size()) {
        WriteFile(name, std::string("keep\n"));
      } else {
        ASSERT_EQ(symlink(link.substr(equals + 1).c_str(), name.c_str()), 0) << link;
      }
    }
    std::string target = base + "/" + c.target;
    std::vector<std::string> args = {"extract", "-q", file, "-d", target};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = RunIn(work, args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    std::string err = c.err;
    for (size_t at = 0; (at = err.find("B/", at)) != std::string::npos; at += base.size()) {
      err.replace(at, 2, base + "/");
    }
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(FilesBelow(base), c.entries);
    if (FileExists(base + "/outside/victim.txt")) {
      EXPECT_EQ(Text(base + "/outside/victim.txt"), "keep\n");
    }
  }
}

// Without -d the target is the current folder: the archive's folder is
// made below it as a member's folders are, so a link there is refused too.
TEST(ExtractLinks, TheArchiveFolderBelowTheCurrentFolder) {
  struct Case {
    const char* what;
    const char* folder;   // --folder of the build
    std::vector<std::string> options;
    int exitCode;
    std::string err;
    std::set<std::string> entries;   // below the base, where the run is
  };
  const std::vector<Case> cases = {
      {"a relative folder through a link",
       "App\\Data",
       {},
       EXIT_RUN_FAILED,
       "fardel-sfx: Could not create \"App/Data\" - unzip operation cancelled.\nfardel-sfx: App" + LINK_NOTE +
           "fardel-sfx: Unzip Aborted\n",
       {"App", "outside"}},
      {"an absolute folder whose last name is a link",
       "C:\\Program Files\\App",
       {},
       EXIT_RUN_FAILED,
       "fardel-sfx: the archive's folder C:\\Program Files\\App is absolute (it names a drive); unpacking into "
       "./App\nfardel-sfx: Can't create output file: ./App/top.txt\nfardel-sfx: ./App" +
           LINK_NOTE + "fardel-sfx: Unzip Aborted\n",
       {"App", "outside"}},
      {"--follow-links",
       "App\\Data",
       {"--follow-links"},
       EXIT_DONE,
       "",
       {"App", "outside", "outside/Data", "outside/Data/top.txt", "outside/Data/ein", "outside/Data/ein/readme.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string work = MakeTempFolder();
    std::string file = BuildArchive(work, false, {"--folder", c.folder});
    std::string base = work + "/base";
    std::filesystem::create_directories(base + "/outside");
    ASSERT_EQ(symlink("outside", (base + "/App").c_str()), 0);
    std::vector<std::string> args = {"extract", "-q", file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = RunIn(base, args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(FilesBelow(base), c.entries);
  }
}
