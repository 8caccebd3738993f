// Every text buffer that outside input can fill, at its limit: the folder
// of the command line (FOLDER_CAPACITY, 781 bytes), member paths joined
// below the longest target folder (OUTPUT_PATH_SIZE) and the messages and
// captions that name them (the 2048-byte message buffer, the 320-byte
// overwrite question, the status line's UNZIPPING_CAPTION_SIZE, the
// meter's 300-byte caption), the Help text and the main dialog's title
// with the longest program name (both in the message buffer), and the
// archiver command the launcher formats from a registry value. Texts are
// UTF-8, so a buffer's limit is in bytes: the names here are of characters
// that take three bytes each (OEM box lines under the UTF-8 system code
// page, which reads OEM names as code page 437). Each text is cut before
// the character the cut falls in, never written past its buffer (bytes
// behind the buffer are watched), and a text that fits is whole. The
// Win32-only callers format with FormatText into these sizes
// (ui/help_about.cpp, ui/main_dialog.cpp, ui/meter.cpp, ui/launcher.cpp).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"
#include "platform/posix/posix_hooks.h"
#include "startup/command_line.h"
#include "startup/message_table.h"
#include "support/unzip_support.h"

namespace {

// The user interface's buffers (ui/ui_state.h, ui/launcher.cpp), which
// the host build does not compile. The Help text and the window title are
// formatted in MessageBuffer.
constexpr uint32_t METER_CAPTION_BYTES = 100 * UTF8_PER_UNIT;
constexpr uint32_t REGISTRY_VALUE_UNITS = 260;   // RegQueryValueW gets 261 units with the zero
constexpr uint32_t LAUNCH_COMMAND_BYTES = 2 * ((REGISTRY_VALUE_UNITS + 1) * UTF8_PER_UNIT + 1 + 2) + 1;
const char LaunchFormat[] = "\"%s\" \"%s\"";

// An OEM byte whose character takes three bytes in UTF-8: a box line in
// code page 437, as the UTF-8 system code page reads OEM names.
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

// The longest prefix of a UTF-8 text that ends between characters and
// fits capacity bytes with the zero: what a cut text is.
std::string CutText(const std::string& text, uint32_t capacity) {
  size_t length = std::min<size_t>(text.size(), capacity - 1);
  if (length < text.size()) {
    while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80) --length;
  }
  return text.substr(0, length);
}

std::string Formatted(const char* format, const std::string& argument) {
  std::vector<char> wide(16384);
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

// The 200 OEM bytes become 600 bytes of UTF-8 below the longest folder.
// The bad-CRC message and the overwrite question, both formatted in the
// message buffer, hold the longest path whole.
TEST(TextBounds, LongestPathIsUnpackedAndNamedInWholeMessages) {
  ScopedCodePage utf8System(POSIX_UTF8_CODE_PAGE);
  std::vector<uint8_t> content = Bytes("at the limit\n");
  ZipMember good;
  good.name = LongestWideName();
  good.content = content;
  ZipMember damaged = good;
  damaged.crc = Crc32Of(content) ^ 1;

  struct Case {
    const char* what;
    std::string folder;
    ZipMember member;
    bool overwrite;
    int code;
    int box;   // the message shown, 0 for none
  } cases[] = {
      {"unpacked", LongestFolder(), good, true, RUN_COMPLETED, 0},
      {"bad CRC", LongestFolder(), damaged, true, UNWIND_FAILED, MSG_BAD_CRC},
      {"overwrite question", LongestFolder(), good, false, RUN_COMPLETED, MSG_OVERWRITE_QUESTION},
  };
  PrepareUnzip();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.folder + "\\" + HostWideName();
    std::string box;
    if (c.box == MSG_BAD_CRC) {
      char crcText[MESSAGE_BUFFER_SIZE * 4];
      FormatText(crcText, sizeof(crcText), GetMessageText(MSG_BAD_CRC), path.c_str(), Crc32Of(content),
                 Crc32Of(content) ^ 1);
      box = crcText;
      ASSERT_LT(box.size(), MESSAGE_BUFFER_SIZE);
    } else if (c.box == MSG_OVERWRITE_QUESTION) {
      const std::string whole = Formatted(GetMessageText(MSG_OVERWRITE_QUESTION), path);
      box = CutText(whole, OVERWRITE_QUESTION_SIZE);
      ASSERT_EQ(box, whole);   // the message buffer holds the question with the longest path
    }
    PrepareUnzip();
    CopyText(UnzipFolder, c.folder.c_str(), FOLDER_CAPACITY);
    OverwriteDefault = c.overwrite ? 1 : 0;
    if (!c.overwrite) RunUnzip(BuildZip({c.member}));
    UnzipRun run = RunUnzip(BuildZip({c.member}), {ANSWER_NO});
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(std::string(CurrentFileName), path);
    EXPECT_EQ(ReadFile(HostPath(path)), content);
    ASSERT_EQ(run.boxes.size(), box.empty() ? 0u : 1u);
    if (!box.empty()) {
      EXPECT_EQ(run.boxes[0].text, box);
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
    EXPECT_EQ(caption.text(), CutText(full, capacity)) << capacity;
    EXPECT_TRUE(caption.guardIntact()) << capacity;
  }
}

// The longest program name is 259 characters of three bytes behind "C:\".
// An argument longer than any name still ends at the buffer's end.
TEST(TextBounds, HelpTextWithTheLongestProgramNameFitsWhole) {
  PrepareUnzip();
  const std::string longest = Repeat(WideCharacter, (FOLDER_MAX_LENGTH - 3) / UTF8_PER_UNIT);
  const std::string tooLong = Repeat(WideCharacter, MESSAGE_BUFFER_SIZE);
  struct Case {
    std::string name;
    std::string help;
  } cases[] = {
      {longest, Formatted(GetMessageText(MSG_HELP), longest)},
      {tooLong, CutText(Formatted(GetMessageText(MSG_HELP), tooLong), MESSAGE_BUFFER_SIZE)},
  };
  for (const Case& c : cases) {
    Guarded help(MESSAGE_BUFFER_SIZE);
    FormatText(help.data(), MESSAGE_BUFFER_SIZE, GetMessageText(MSG_HELP), c.name.c_str());
    EXPECT_EQ(help.text(), c.help) << c.name.size();
    EXPECT_TRUE(help.guardIntact());
  }
}

TEST(TextBounds, WindowTitleWithTheLongestProgramNameFitsWhole) {
  const std::string longest = Repeat(WideCharacter, (FOLDER_MAX_LENGTH - 3) / UTF8_PER_UNIT);
  struct Case {
    std::string name;
    std::string title;
  } cases[] = {
      {longest, std::string(DefaultTitle) + " - " + longest},
      {Repeat(WideCharacter, MESSAGE_BUFFER_SIZE),
       CutText(std::string(DefaultTitle) + " - " + Repeat(WideCharacter, MESSAGE_BUFFER_SIZE), MESSAGE_BUFFER_SIZE)},
  };
  for (const Case& c : cases) {
    Guarded title(MESSAGE_BUFFER_SIZE);
    FormatText(title.data(), MESSAGE_BUFFER_SIZE, "%s - %s", DefaultTitle, c.name.c_str());
    EXPECT_EQ(title.text(), c.title) << c.name.size();
    EXPECT_TRUE(title.guardIntact());
  }
}

// The longest value the registry call gives is 260 characters, each of up
// to three bytes, and the archive's path is as long as a folder.
TEST(TextBounds, ArchiverCommandFromTheLongestRegistryValueFitsWhole) {
  PrepareUnzip();
  const std::string program = Repeat(WideCharacter, REGISTRY_VALUE_UNITS);
  const std::string archive = "C:\\" + std::string(FOLDER_MAX_LENGTH - 3, 'a');
  const std::string tooLong = Repeat(WideCharacter, 4 * LAUNCH_COMMAND_BYTES);
  struct Case {
    std::string program;
    std::string command;
  } cases[] = {
      {program, "\"" + program + "\" \"" + archive + "\""},
      {"", "\"\" \"" + archive + "\""},
      // A value longer than the registry call can give is cut, not overrun.
      {tooLong, CutText("\"" + tooLong, LAUNCH_COMMAND_BYTES)},
  };
  for (const Case& c : cases) {
    Guarded command(LAUNCH_COMMAND_BYTES);
    uint32_t length = FormatText(command.data(), LAUNCH_COMMAND_BYTES, LaunchFormat, c.program.c_str(), archive.c_str());
    EXPECT_EQ(command.text(), c.command) << c.program.size();
    EXPECT_EQ(length, c.command.size());
    EXPECT_TRUE(command.guardIntact());
  }
}
