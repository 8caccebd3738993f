// The manual page keeps up with the tool: every option that
// "fardel-sfx build --help" and "fardel-sfx info --help" list is
// described in docs/fardel-sfx.1, and every subcommand is named there.
#include <gtest/gtest.h>

#include <sstream>

#include "support/builder_support.h"
#include "support/host_fixture.h"

namespace {

std::string ManPage() {
  std::vector<uint8_t> bytes = ReadFile(FARDEL_SOURCE_DIR "/docs/fardel-sfx.1");
  return std::string(bytes.begin(), bytes.end());
}

// "--name" as roff writes it, each hyphen escaped.
std::string Roff(const std::string& option) {
  std::string escaped;
  for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  return escaped;
}

// The long options of a help text: the first "--" word of each line that
// starts with blanks.
std::vector<std::string> HelpOptions(const std::string& help) {
  std::vector<std::string> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    size_t at = line.find("--");
    if (line.rfind("  ", 0) != 0 || at == std::string::npos) continue;
    options.push_back(line.substr(at, line.find(' ', at) - at));
  }
  return options;
}

TEST(ManPage, DescribesEveryOptionAndSubcommand) {
  std::string page = ManPage();
  for (const char* command : {"build", "info", "extract", "test"}) {
    ToolRun help = RunFardelSfx({command, "--help"});
    ASSERT_EQ(help.exitCode, 0) << command;
    std::vector<std::string> options = HelpOptions(help.out);
    EXPECT_FALSE(options.empty()) << command;
    for (const std::string& option : options) {
      EXPECT_NE(page.find(Roff(option)), std::string::npos) << command << " " << option;
    }
    EXPECT_NE(page.find(".B fardel-sfx " + std::string(command)), std::string::npos) << command;
  }
}

}  // namespace
