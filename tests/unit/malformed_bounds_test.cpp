// Every text buffer that outside input can fill, at its limit: the folder
// of the command line (261 bytes), member paths joined below the longest
// target folder (OUTPUT_PATH_SIZE) and the messages and captions that name
// them (the 500-byte message buffer, the 320-byte overwrite question, the
// 292-byte status line, the meter's 100-byte caption), the Help text with
// the longest program name (500 bytes), the main dialog's title with it
// (300 bytes), and the archiver command the
// launcher formats from a registry value. Each text is cut, never written
// past its buffer (bytes behind the buffer are watched), and a text that
// fits is whole. The Win32-only callers format with FormatText into these
// sizes (ui/help_about.cpp, ui/main_dialog.cpp, ui/meter.cpp,
// ui/launcher.cpp).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"
#include "startup/command_line.h"
#include "startup/message_table.h"
#include "support/unzip_support.h"

namespace {

// The user interface's buffers (ui/ui_state.h, ui/launcher.cpp).
constexpr uint32_t DIALOG_TEXT_BYTES = 300;
constexpr uint32_t HELP_TEXT_BYTES = 500;
constexpr uint32_t METER_CAPTION_BYTES = 100;
constexpr uint32_t REGISTRY_VALUE_MAX = 260;   // RegQueryValueA gets 261 bytes with the zero
constexpr uint32_t LAUNCH_COMMAND_BYTES = 2 * (264 + 2) + 1;
const char LaunchFormat[] = "\"%s\" \"%s\"";

// An OEM byte whose character takes three bytes on the host (a box line).
constexpr char WIDE_OEM_BYTE = static_cast<char>(0xC4);
const std::string WideCharacter = "\xE2\x94\x80";
// A host file name holds at most 255 bytes: 85 wide characters.
constexpr size_t WIDE_COMPONENT = 85;

constexpr size_t GUARD_BYTES = 32;
constexpr char GUARD = '\x7E';

// A buffer of capacity bytes with watched bytes behind it.
struct Guarded {
  explicit Guarded(uint32_t capacity) : capacity(capacity), bytes(capacity + GUARD_BYTES, GUARD) {}
  char* data() { return bytes.data(); }
  std::string text() const { return std::string(bytes.data()); }
  bool guardIntact() const {
    for (size_t i = capacity; i < bytes.size(); ++i) {
      if (bytes[i] != GUARD) return false;
    }
    return true;
  }
  uint32_t capacity;
  std::vector<char> bytes;
};

std::string Repeat(const std::string& piece, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// "C:\" and components of up to 50 characters, 260 characters in all.
std::string LongestFolder() {
  std::string folder = "C:";
  while (folder.size() < FOLDER_MAX_LENGTH) {
    folder += "\\";
    folder += std::string(std::min<size_t>(50, FOLDER_MAX_LENGTH - folder.size()), 'd');
  }
  return folder;
}

// 200 OEM bytes: two components of 85 wide characters and 28 more.
std::string LongestWideName() {
  std::string name = std::string(WIDE_COMPONENT, WIDE_OEM_BYTE) + "/" + std::string(WIDE_COMPONENT, WIDE_OEM_BYTE) + "/";
  name += std::string(MEMBER_NAME_MAX - name.size(), WIDE_OEM_BYTE);
  return name;
}

std::string HostWideName() {
  return Repeat(WideCharacter, WIDE_COMPONENT) + "\\" + Repeat(WideCharacter, WIDE_COMPONENT) + "\\" +
         Repeat(WideCharacter, MEMBER_NAME_MAX - 2 * WIDE_COMPONENT - 2);
}

std::string Formatted(const char* format, const std::string& argument) {
  std::vector<char> wide(8192);
  FormatText(wide.data(), static_cast<uint32_t>(wide.size()), format, argument.c_str());
  return wide.data();
}

std::string HostPath(const std::string& path) {
  std::string host = path.substr(3);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return OnDriveC(host);
}

}  // namespace

TEST(TextBounds, CommandLineFolderFillsItsBufferAtMost) {
  ResetProgramState();
  const std::string exact(FOLDER_MAX_LENGTH, 'f');
  struct Case {
    std::string tail;
    std::string folder;
  } cases[] = {
      {"/AUTO " + exact, exact},
      {"/AUTO " + exact + "g", exact},
      {"/AUTO \"" + exact + "\"", exact},
      {"/AUTO \"" + exact + "gg\" /x", exact},
      {"-auto " + std::string(4 * FOLDER_CAPACITY, 'h'), std::string(FOLDER_MAX_LENGTH, 'h')},
  };
  for (Case& c : cases) {
    UnzipFolder[0] = 0;
    ParseCommandLine(&c.tail[0]);
    EXPECT_EQ(std::string(UnzipFolder), c.folder) << c.tail.substr(0, 12);
  }
}

TEST(TextBounds, LongestNameBelowLongestFolderIsJoinedWhole) {
  PrepareUnzip();
  const std::string folder = LongestFolder();
  ASSERT_EQ(folder.size(), FOLDER_MAX_LENGTH);
  CopyText(UnzipFolder, folder.c_str(), FOLDER_CAPACITY);
  // The converted form of 200 wide OEM bytes: 600 bytes.
  const std::string converted = Repeat(WideCharacter, MEMBER_NAME_MAX);
  CopyText(OutputPath, converted.c_str(), OUTPUT_PATH_SIZE);
  JoinOutputPath();
  const std::string joined = folder + "\\" + converted;
  EXPECT_EQ(joined.size() + 1, OUTPUT_PATH_SIZE - 1);
  EXPECT_EQ(std::string(OutputPath), joined);
}

TEST(TextBounds, LongestPathIsUnpackedAndNamedInCutMessages) {
  std::vector<uint8_t> content = Bytes("at the limit\n");
  ZipMember good;
  good.name = LongestWideName();
  good.content = content;
  ZipMember damaged = good;
  damaged.crc = Crc32Of(content) ^ 1;
  const std::string path = LongestFolder() + "\\" + HostWideName();

  struct Case {
    const char* what;
    ZipMember member;
    bool overwrite;
    int code;
    std::string box;
  } cases[] = {
      {"unpacked", good, true, RUN_COMPLETED, ""},
      {"bad CRC", damaged, true, UNWIND_FAILED, ""},
      {"overwrite question", good, false, RUN_COMPLETED, ""},
  };
  char crcText[MESSAGE_BUFFER_SIZE * 4];
  PrepareUnzip();
  FormatText(crcText, sizeof(crcText), GetMessageText(MSG_BAD_CRC), path.c_str(), Crc32Of(content),
             Crc32Of(content) ^ 1);
  cases[1].box = std::string(crcText).substr(0, MESSAGE_BUFFER_SIZE - 1);
  cases[2].box = Formatted(GetMessageText(MSG_OVERWRITE_QUESTION), path).substr(0, OVERWRITE_QUESTION_SIZE - 1);

  for (const Case& c : cases) {
    PrepareUnzip();
    CopyText(UnzipFolder, LongestFolder().c_str(), FOLDER_CAPACITY);
    OverwriteDefault = c.overwrite ? 1 : 0;
    if (!c.overwrite) RunUnzip(BuildZip({c.member}));
    UnzipRun run = RunUnzip(BuildZip({c.member}), {ANSWER_NO});
    EXPECT_EQ(run.code, c.code) << c.what;
    EXPECT_EQ(std::string(CurrentFileName), path) << c.what;
    EXPECT_EQ(ReadFile(HostPath(path)), content) << c.what;
    ASSERT_EQ(run.boxes.size(), c.box.empty() ? 0u : 1u) << c.what;
    if (!c.box.empty()) {
      EXPECT_EQ(run.boxes[0].text, c.box) << c.what;
    }
  }
}

TEST(TextBounds, CaptionsOfTheLongestNameAreCut) {
  PrepareUnzip();
  const std::string name = Repeat(WideCharacter, MEMBER_NAME_MAX);
  CopyText(CurrentFileName, (LongestFolder() + "\\" + name).c_str(), OUTPUT_PATH_SIZE);
  const std::string full = Formatted(GetMessageText(MSG_UNZIPPING), name);
  for (uint32_t capacity : {METER_CAPTION_BYTES, UNZIPPING_CAPTION_SIZE}) {
    Guarded caption(capacity);
    FormatUnzippingCaption(caption.data(), capacity);
    EXPECT_EQ(caption.text(), full.substr(0, capacity - 1)) << capacity;
    EXPECT_TRUE(caption.guardIntact()) << capacity;
  }
}

TEST(TextBounds, HelpTextWithTheLongestProgramNameIsCut) {
  PrepareUnzip();
  const std::string name = std::string(FOLDER_MAX_LENGTH - 3, 'p');
  CopyText(ArchivePath, ("C:\\" + name).c_str(), FOLDER_CAPACITY);
  Guarded help(HELP_TEXT_BYTES);
  FormatText(help.data(), HELP_TEXT_BYTES, GetMessageText(MSG_HELP), FileNamePart(ArchivePath));
  const std::string full = Formatted(GetMessageText(MSG_HELP), name);
  ASSERT_GT(full.size(), HELP_TEXT_BYTES - 1);
  EXPECT_EQ(help.text(), full.substr(0, HELP_TEXT_BYTES - 1));
  EXPECT_TRUE(help.guardIntact());
}

TEST(TextBounds, WindowTitleWithTheLongestProgramNameFitsWhole) {
  const std::string name = std::string(FOLDER_MAX_LENGTH - 3, 'p');
  Guarded title(DIALOG_TEXT_BYTES);
  FormatText(title.data(), DIALOG_TEXT_BYTES, "%s - %s", DefaultTitle, name.c_str());
  EXPECT_EQ(title.text(), std::string(DefaultTitle) + " - " + name);
  EXPECT_TRUE(title.guardIntact());
}

TEST(TextBounds, ArchiverCommandFromTheLongestRegistryValueFitsWhole) {
  PrepareUnzip();
  const std::string program(REGISTRY_VALUE_MAX, 'r');
  const std::string archive = "C:\\" + std::string(FOLDER_MAX_LENGTH - 3, 'a');
  struct Case {
    std::string program;
    std::string command;
  } cases[] = {
      {program, "\"" + program + "\" \"" + archive + "\""},
      {"", "\"\" \"" + archive + "\""},
      // A value longer than the registry call can give is cut, not overrun.
      {std::string(4 * LAUNCH_COMMAND_BYTES, 'r'), "\"" + std::string(LAUNCH_COMMAND_BYTES - 2, 'r')},
  };
  for (const Case& c : cases) {
    Guarded command(LAUNCH_COMMAND_BYTES);
    uint32_t length = FormatText(command.data(), LAUNCH_COMMAND_BYTES, LaunchFormat, c.program.c_str(), archive.c_str());
    EXPECT_EQ(command.text(), c.command) << c.program.size();
    EXPECT_EQ(length, c.command.size());
    EXPECT_TRUE(command.guardIntact());
  }
}
