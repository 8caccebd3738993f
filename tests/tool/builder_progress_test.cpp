// The progress bar of fardel-sfx build: drawn on standard error when
// standard error is a terminal (a pseudo-terminal here), whatever standard
// output is, with bytes and percent, and cleared at the end; nothing with
// --quiet or when standard error goes to a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/unzip_support.h"

namespace {

// Which of the build's outputs goes to a file (work/stdout, work/stderr)
// rather than to the terminal.
enum class ToFile { None, Stdout, Stderr };

// Runs the build in a pseudo-terminal, with one stream to a file if asked,
// and writes everything the terminal showed to work/seen.
bool RunInTerminal(const std::string& work, const std::string& options, ToFile toFile) {
  return RunPython(
      "import os, pty, subprocess\n"
      "master, slave = pty.openpty()\n"
      "out = open('" + work + "/stdout', 'wb') if " + (toFile == ToFile::Stdout ? "True" : "False") + " else slave\n"
      "err = open('" + work + "/stderr', 'wb') if " + (toFile == ToFile::Stderr ? "True" : "False") + " else slave\n"
      "p = subprocess.Popen(['" FARDEL_BINARY_DIR "/fardel-sfx', 'build', '-o', '" + work + "/out.exe', '--stub', '" +
      work + "/stub.exe', '" + work + "/p'" + options + "], stdin=slave, stdout=out, stderr=err)\n"
      "os.close(slave)\n"
      "seen = b''\n"
      "while True:\n"
      "    try:\n"
      "        chunk = os.read(master, 4096)\n"
      "    except OSError:\n"
      "        break\n"
      "    if not chunk:\n"
      "        break\n"
      "    seen += chunk\n"
      "assert p.wait() == 0, seen\n"
      "open('" + work + "/seen', 'wb').write(seen)\n");
}

std::string Seen(const std::string& work) {
  std::vector<uint8_t> bytes = ReadFile(work + "/seen");
  return std::string(bytes.begin(), bytes.end());
}

void MakeInputs(const std::string& work) {
  WriteFakeStub(work);
  std::filesystem::create_directories(work + "/p");
  WriteFile(work + "/p/a.txt", Pattern(3000));
  WriteFile(work + "/p/b.txt", Pattern(1000));
}

TEST(BuilderProgress, ABarWithBytesAndPercentShowsOnATerminalAndIsClearedAtTheEnd) {
  std::string work = MakeTempFolder();
  MakeInputs(work);
  ASSERT_TRUE(RunInTerminal(work, "", ToFile::None));
  std::string seen = Seen(work);
  EXPECT_EQ(seen.rfind("\r[..............................]   0%  0 of 4000 bytes", 0), 0u) << seen;
  EXPECT_NE(seen.find("\r[######################........]  75%  3000 of 4000 bytes"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\r[##############################] 100%  4000 of 4000 bytes\r\x1b[K"), std::string::npos)
      << seen;
  EXPECT_NE(seen.find("fardel-sfx: wrote " + work + "/out.exe"), std::string::npos) << seen;
}

// Standard output to a file still shows the bar (it is on standard
// error), and the summary reaches the file.
TEST(BuilderProgress, TheBarFollowsStandardErrorAlone) {
  std::string work = MakeTempFolder();
  MakeInputs(work);
  ASSERT_TRUE(RunInTerminal(work, "", ToFile::Stdout));
  EXPECT_EQ(Seen(work),
            "\r[..............................]   0%  0 of 4000 bytes"
            "\r[######################........]  75%  3000 of 4000 bytes"
            "\r[##############################] 100%  4000 of 4000 bytes\r\x1b[K");
  std::vector<uint8_t> out = ReadFile(work + "/stdout");
  EXPECT_EQ(std::string(out.begin(), out.end()).rfind("fardel-sfx: wrote ", 0), 0u);
  ASSERT_TRUE(RunInTerminal(work, "", ToFile::Stderr));
  EXPECT_EQ(Seen(work).rfind("fardel-sfx: wrote ", 0), 0u) << Seen(work);
  EXPECT_EQ(ReadFile(work + "/stderr").size(), 0u);
  ASSERT_TRUE(RunInTerminal(work, ", '--quiet'", ToFile::None));
  EXPECT_EQ(Seen(work), "");
}

// One byte in all: "1 byte", not "1 bytes".
TEST(BuilderProgress, OneByteIsCountedInTheSingular) {
  std::string work = MakeTempFolder();
  WriteFakeStub(work);
  std::filesystem::create_directories(work + "/p");
  WriteFile(work + "/p/a.txt", std::string("a"));
  ASSERT_TRUE(RunInTerminal(work, "", ToFile::Stdout));
  EXPECT_EQ(Seen(work),
            "\r[..............................]   0%  0 of 1 byte"
            "\r[##############################] 100%  1 of 1 byte\r\x1b[K");
}

}  // namespace
