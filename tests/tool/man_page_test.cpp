// The manual page keeps up with the tool: every option that
// "fardel-sfx build --help" and "fardel-sfx info --help" list is
// described in docs/fardel-sfx.1, and every subcommand is named there;
// the build's test-only switches are kept apart from the user's options
// on the page as in the help.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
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

// The help's lines from the one that starts with heading to the next
// empty line.
std::string HelpSection(const std::string& help, const std::string& heading) {
  size_t start = help.find("\n" + heading);
  if (start == std::string::npos) return "";
  size_t end = help.find("\n\n", start + 1);
  return help.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The long options a section of the page describes: those in the tag line
// of each of its ".TP" paragraphs, and of each ".TQ" tag that shares a
// paragraph with the one before, hyphens unescaped.
std::set<std::string> PageEntries(const std::string& page, const std::string& section) {
  std::set<std::string> entries;
  size_t start = page.find("\n.SH " + section + "\n");
  if (start == std::string::npos) return entries;
  size_t end = page.find("\n.SH ", start + 1);
  std::istringstream lines(page.substr(start, end - start));
  bool tag = false;
  for (std::string line; std::getline(lines, line); tag = line == ".TP" || line == ".TQ") {
    if (!tag) continue;
    for (size_t at = 0; (at = line.find("\\-\\-", at)) != std::string::npos;) {
      std::string name = "--";
      for (at += 4; at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '\\');) {
        if (line.compare(at, 2, "\\-") == 0) {
          name += '-';
          at += 2;
        } else {
          name += line[at++];
        }
      }
      entries.insert(name);
    }
  }
  return entries;
}

// build --help lists the test-only switches in a section of their own; the
// page describes each in its TEST-ONLY BUILD OPTIONS section and none of
// them among the user's BUILD OPTIONS, where every other build option is.
TEST(ManPage, KeepsTheTestOnlyBuildOptionsApartAsTheHelpDoes) {
  std::string page = ManPage();
  ToolRun help = RunFardelSfx({"build", "--help"});
  ASSERT_EQ(help.exitCode, 0);
  std::vector<std::string> user = HelpOptions(HelpSection(help.out, "options:"));
  std::vector<std::string> testOnly = HelpOptions(HelpSection(help.out, "test-only options"));
  EXPECT_EQ(testOnly, (std::vector<std::string>{"--incomplete", "--spanned-alone", "--no-crc", "--no-end-check",
                                                "--spanned"}));
  std::set<std::string> userEntries = PageEntries(page, "BUILD OPTIONS");
  std::set<std::string> testEntries = PageEntries(page, "TEST-ONLY BUILD OPTIONS");
  std::set<std::string> commonEntries = PageEntries(page, "COMMON OPTIONS");
  for (const std::string& option : testOnly) {
    EXPECT_EQ(testEntries.count(option), 1u) << option;
    EXPECT_EQ(userEntries.count(option), 0u) << option;
  }
  for (const std::string& option : user) {
    EXPECT_EQ(userEntries.count(option) + commonEntries.count(option), 1u) << option;
    EXPECT_EQ(testEntries.count(option), 0u) << option;
  }
}

// Each command's section of the page describes exactly the options its
// help lists, no fewer and none the command has lost: the common ones in
// COMMON OPTIONS, the rest as ".TP" entries of the command's section.
struct CommandSection {
  std::vector<const char*> commands;  // those whose options the section describes
  const char* section;
};

TEST(ManPage, EachSectionListsExactlyItsCommandsOptions) {
  std::string page = ManPage();
  std::set<std::string> common = PageEntries(page, "COMMON OPTIONS");
  const CommandSection sections[] = {
      {{"build"}, "BUILD OPTIONS"}, {{"info"}, "INFO"}, {{"extract", "test"}, "EXTRACT AND TEST"}};
  for (const CommandSection& entry : sections) {
    std::set<std::string> helped;
    for (const char* command : entry.commands) {
      ToolRun help = RunFardelSfx({command, "--help"});
      ASSERT_EQ(help.exitCode, 0) << command;
      std::string options = HelpSection(help.out, "options:");
      for (const std::string& option : HelpOptions(options)) {
        if (common.count(option) == 0) helped.insert(option);
      }
    }
    EXPECT_EQ(PageEntries(page, entry.section), helped) << entry.section;
  }
}

}  // namespace
