// The message table and the two dialog templates as the stub carries them:
// the generated block is unpacked through the program's own inflater in
// in-memory mode, then the texts are compared byte for byte and both
// templates are walked field by field.
#include <gtest/gtest.h>

#include <string.h>

#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/message_numbers.h"
#include "inflate/inflate_state.h"
#include "inflate/memory_inflate.h"
#include "startup/message_table.h"
#include "support/host_fixture.h"

namespace {

// Changing any text, control or dialog moves these figures. They are written out here rather than
// taken from the generated block, so a regenerated block fails until they are updated by hand. The
// parts add up: 3583 bytes of texts, 650 of main template and 414 of password template make 4647.
constexpr uint32_t EXPECTED_TEXTS_SIZE = 3583;
constexpr uint32_t EXPECTED_MAIN_TEMPLATE_SIZE = 650;
constexpr uint32_t EXPECTED_UNPACKED_SIZE = 4647;
constexpr uint32_t EXPECTED_PASSWORD_TEMPLATE_SIZE = 414;
constexpr uint32_t DIALOG_STYLE = 0x90C800C4;
// Windows predefines these three atoms for its own control classes. A template stores one in place
// of a class name, behind a word of 0xFFFF.
constexpr uint16_t ATOM_BUTTON = 0x0080;
constexpr uint16_t ATOM_EDIT = 0x0081;
constexpr uint16_t ATOM_STATIC = 0x0082;

// Sets up what the inflater reads besides its input: the window, and no
// member data behind an in-memory block.
void PrepareInflater() {
  // The reset has to come first, because the lines below set up fields on top of the state it
  // leaves.
  ResetProgramState();
  // A window that is already in place is used again, so repeated set-ups do not allocate one each
  // time.
  if (SlideWindow == nullptr)
    SlideWindow = static_cast<uint8_t*>(PlatformLocalAlloc(WINDOW_ALLOCATION));
  CurrentLocalHeader.CompressedSize = 0;
  StagedCount = 0;
  InMemoryMode = 0;
}

// Each test loads the table afresh; the last load stays in place for the
// tests of other parts that read numbered texts.
class MessageTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // The inflater must be ready before LoadMessageTable runs, since loading unpacks the stored
    // block through it.
    PrepareInflater();
    // There is no TearDown, so the block of an earlier load can still be held here. It is freed
    // and the pointer cleared before the new load.
    if (MessageBlock != nullptr) PlatformGlobalFree(MessageBlock);
    MessageBlock = nullptr;
    LoadMessageTable();
  }
};

TEST_F(MessageTable, GeneratedLayoutHasItsFixedFigures) {
  EXPECT_EQ(MessageOffsetCount, MESSAGE_ENTRY_COUNT);
  EXPECT_EQ(MessageTextsSize, EXPECTED_TEXTS_SIZE);
  EXPECT_EQ(MainTemplateSize, EXPECTED_MAIN_TEMPLATE_SIZE);
  EXPECT_EQ(MessageBlockUnpackedSize, EXPECTED_UNPACKED_SIZE);
  EXPECT_EQ(PasswordTemplateSize, EXPECTED_PASSWORD_TEMPLATE_SIZE);
  EXPECT_EQ(MessageOffsets[0], 0u);
  // Template 51 starts right behind the last text, so its offset is also the size of all the texts
  // with their terminators.
  EXPECT_EQ(MessageOffsets[MSG_MAIN_DIALOG_TEMPLATE], EXPECTED_TEXTS_SIZE);
  // The password template follows the main one; it ends the block.
  EXPECT_EQ(PasswordTemplateOffset, EXPECTED_TEXTS_SIZE + EXPECTED_MAIN_TEMPLATE_SIZE);
  // 3583 + 650 = 4233 is where the password template starts, and 4233 + 414 = 4647 is the end of
  // the unpacked data.
  EXPECT_EQ(PasswordTemplateOffset + EXPECTED_PASSWORD_TEMPLATE_SIZE, EXPECTED_UNPACKED_SIZE);
}

TEST_F(MessageTable, InflatesToExactlyTheUnpackedSizeAndLeavesTheRestAlone) {
  // The scratch block is given the zeros and the two guard bytes by hand, and the inflater then
  // writes over its start. Comparing the full block size with the loaded one shows both that the
  // data agree and that nothing behind the data was touched.
  std::vector<uint8_t> scratch(MESSAGE_BLOCK_SIZE, 0);
  scratch[MESSAGE_GUARD_OFFSET] = MESSAGE_GUARD_FIRST;
  scratch[MESSAGE_GUARD_OFFSET + 1] = MESSAGE_GUARD_SECOND;
  EXPECT_EQ(InflateInMemory(MessageBlockStored, MessageBlockStoredSize, scratch.data()), INFLATE_OK);
  // The cursor stops one past the last byte written, so its distance from the start is the number
  // of bytes produced.
  EXPECT_EQ(OutputCursor - scratch.data(), static_cast<ptrdiff_t>(EXPECTED_UNPACKED_SIZE));
  // The in-memory call has to put the shared input state back: the mode is off and no pointer or
  // count still refers to the stored block.
  EXPECT_EQ(InMemoryMode, 0u);
  EXPECT_EQ(InputCursor, nullptr);
  EXPECT_EQ(InputAvailable, 0);
  EXPECT_EQ(0, memcmp(scratch.data(), MessageBlock, MESSAGE_BLOCK_SIZE));
}

TEST_F(MessageTable, BlockKeepsGuardsAndZerosBehindTheData) {
  const uint8_t* block = reinterpret_cast<const uint8_t*>(MessageBlock);
  EXPECT_EQ(block[5566], 0xDE);
  EXPECT_EQ(block[5567], 0xAD);
  // These are the 919 bytes from 4647 to 5565. ASSERT stops at the first byte that is not zero
  // instead of reporting each one.
  for (uint32_t i = EXPECTED_UNPACKED_SIZE; i < 5566; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
  // The main flow copies 1024 bytes from entry 51; they all lie in the block.
  EXPECT_LE(MessageOffsets[MSG_MAIN_DIALOG_TEMPLATE] + MAIN_TEMPLATE_COPY_SIZE, MESSAGE_BLOCK_SIZE);
}

TEST_F(MessageTable, EntriesAreContiguousZeroTerminatedAscii) {
  EXPECT_EQ(GetMessageText(0), MessageBlock);
  // The loop ends at entry 50, whose successor is the main template. The last comparison therefore
  // proves that the texts fill their area without a gap.
  for (int n = 0; n < MSG_MAIN_DIALOG_TEMPLATE; ++n) {
    const char* text = GetMessageText(n);
    size_t length = strlen(text);
    // Each text must end one byte before the next begins. Entry 7, "NOAUTO", has 6 characters, so
    // entry 8 starts 7 bytes after it. A zero inside a text would shorten the length and break the
    // equality.
    EXPECT_EQ(MessageOffsets[n] + length + 1, MessageOffsets[n + 1]) << "entry " << n;
    for (size_t i = 0; i < length; ++i)
      EXPECT_LT(static_cast<uint8_t>(text[i]), 0x80) << "entry " << n;
  }
  EXPECT_EQ(GetMessageText(MSG_MAIN_DIALOG_TEMPLATE), MessageBlock + EXPECTED_TEXTS_SIZE);
}

struct FixedText {
  int number;
  const char* text;
};

// The texts are compared raw, with their %d and %s conversions, double spaces and line breaks.
// Entries 25, 26, 42 and 43 have no row, so the loop over this table says nothing about them.
const FixedText FIXED_TEXTS[] = {
    {0, "This is an incomplete self-extractor;\nplease re-create the file and try again."},
    {1, "Please insert disk %d in drive %s."},
    {2, "Please insert last disk of set in drive %s."},
    {3, "No disk or invalid disk in drive.\nPlease insert disk number %d."},
    {4, "The disk in the drive appears to be\nmissing or has an incorrect label.\n"
        "Insert disk number %d."},
    {5, "No password specified"},
    {6, "Incorrect password specified"},
    {7, "NOAUTO"},
    {8, "Setup"},
    {9, "AUTO"},
    {10, "Abort unzip operation?"},
    {11, "File %s is in use by the system.  Skipping ..."},
    {12, "Unzip Aborted"},
    {13, "Error %d running command %s"},
    {14, "Error changing to \"Unzip To\" folder"},
    {15, "File %s already exists.  Overwrite file?"},
    {16, "No folder specified."},
    {17, "\\TEMP"},
    {18, "This file is intended for use under Windows 95, 98, or a system with compatible "
         "long filename support.\nOn the version of Windows you are currently running, any "
         "long filenames will probably be truncated and improper operation may result.\n\n"
         "Continue anyway?"},
    {19, "TEMP="},
    {20, "%d file(s) unzipped successfully"},
    {21, "To unzip all files in %s to the specified folder press the Unzip button."},
    {22, "Fardel"},
    {23, "extensions"},
    {24, "When &done unzipping open: "},
    {27, "Can't create output file: %s"},
    {28, "Unsupported compression method"},
    {29, "ZIP damaged: file %s: Bad CRC %08lx (should be %08lx).  Possible cause: file "
         "transfer error."},
    {30, "Invalid ZIP header.  Possible cause: file transfer error."},
    {31, "Could not create \"%s\" - unzip operation cancelled."},
    {32, "Error in folder name specfied on the command line."},
    {33, "Unzipping %s"},
    {34, "Error writing to %s.  Possible cause: disk full."},
    {35, "Error reading %s.  Possible cause: bad disk or file transfer error."},
    {36, "I/O error on file.  Possible cause: file transfer error."},
    {37, "To unzip all files in %s press the \"Unzip\" button. Files will be unzipped to the "
         "folder specified in the \"Unzip To Folder\" field. This folder will be created if "
         "it does not exist.\n\nYou can also unzip this file with a standard zip utility "
         "like Fardel or PKUNZIP."},
    {38, "Zip file is damaged, truncated, or has been changed since it was created.   If "
         "you downloaded this file, try downloading again."},
    {39, "File name \"%s\" names a device or holds a character that Windows does not allow, "
         "unzip operation cancelled."},
    {40, "Cannot unzip \"%s\": its name is not valid UTF-8, or has characters that the code page of "
         "this system lacks."},
    {41, "This Zip file uses ZIP64 extensions, which this self-extractor does not support.  "
         "Use another Zip utility."},
    {44, "Drive %s is not a valid drive, unzip operation cancelled."},
    {45, "Cannot use command file %s\nWindows does not have a program associated to run "
         "with it."},
    {46, "TMP="},
    {47, "Unzip to Folder:"},
    {48, "TEMP"},
    {49, "Zip contains filenames longer than are allowed by\nWindows. Fardel "
         "Self-Extractor cannot process this\nZip file."},
    {50, "this self-extractor file"},
};

// EXPECT lets the loop go on, so one run names every entry that differs.
TEST_F(MessageTable, FixedTextsAreExact) {
  for (const FixedText& fixed : FIXED_TEXTS)
    EXPECT_STREQ(GetMessageText(fixed.number), fixed.text) << "entry " << fixed.number;
}

TEST_F(MessageTable, FreeTextsHaveTheirRequiredShape) {
  // Reading the text through its constant ties the constant to the right entry, which the table of
  // plain numbers does not do.
  EXPECT_STREQ(GetMessageText(MSG_THIS_FILE), "this self-extractor file");
  const char* missing = GetMessageText(MSG_ARCHIVER_MISSING);
  const char* lead = "Fardel not found on your system.\n\n";
  EXPECT_EQ(0, strncmp(missing, lead, strlen(lead)));
  // The text must go on after the lead; the lead alone would pass the comparison above.
  EXPECT_GT(strlen(missing), strlen(lead));
  const char* about = GetMessageText(MSG_ABOUT);
  EXPECT_NE(strstr(about, "Fardel self-extractor"), nullptr);
  EXPECT_NE(strchr(about, '\n'), nullptr);
  EXPECT_GT(strlen(GetMessageText(MSG_FREE_25)), 0u);
  EXPECT_STREQ(GetMessageText(MSG_SAME_FILE),
               "File \"%s\" would replace another file of its name on Windows, unzipped or found before it; "
               "unzip cancelled.");
}

TEST_F(MessageTable, MessageZeroIsTwoLines) {
  std::string text = GetMessageText(MSG_INCOMPLETE_STUB);
  // Equal first and last positions mean that there is no second line break.
  EXPECT_EQ(text.find('\n'), text.rfind('\n'));
  EXPECT_EQ(text.substr(0, text.find('\n')), "This is an incomplete self-extractor;");
}

// This looks at the compressed bytes as stored, so it needs no loaded table. A byte search for a
// ZIP signature or the marker, run over a file that holds these bytes, would otherwise hit the
// message data. Any change to the texts changes the compressed bytes and can bring such a match
// about.
TEST(StoredMessages, HoldNoMarkerAndNoZipSignature) {
  // The length is passed because compressed data may hold zero bytes, which would end a plain C
  // string early.
  std::string bytes(reinterpret_cast<const char*>(MessageBlockStored), MessageBlockStoredSize);
  const std::string patterns[] = {
      std::string("XQT\x01sfx\x02", 8), std::string("PK\x03\x04", 4), std::string("PK\x01\x02", 4),
      std::string("PK\x05\x06", 4),     std::string("PK\x07\x08", 4), std::string("PK00", 4),
  };
  for (const std::string& pattern : patterns)
    EXPECT_EQ(bytes.find(pattern), std::string::npos) << "pattern " << ::testing::PrintToString(pattern);
}

// ---- Dialog templates ------------------------------------------------------

struct ExpectedControl {
  int id;
  uint16_t atom;           // 0 when the class is given by name
  // Windows creates such a control only if a window class of this name is registered by then.
  const char* className;   // for atom 0
  uint32_t style;
  // Position and size are in dialog units, which scale with the dialog's font, not in pixels.
  int16_t x, y, width, height;
  const char* text;
};

// Rows stand in template order, since CheckTemplate matches them by index. Windows takes the tab
// order from the same sequence, so it need not follow the screen: Help at y 78 comes before About
// at y 60.
const ExpectedControl MAIN_CONTROLS[] = {
    {ID_INTRODUCTION, ATOM_STATIC, nullptr, 0x50020080, 6, 6, 162, 24, ""},
    {ID_FOLDER_LABEL, ATOM_STATIC, nullptr, 0x50020000, 6, 32, 74, 8, "Unzip to &folder: "},
    {ID_FOLDER_EDIT, ATOM_EDIT, nullptr, 0x50810080, 6, 40, 108, 12, ""},
    {ID_BROWSE_BUTTON, ATOM_BUTTON, nullptr, 0x50010000, 118, 39, 50, 14, "&Browse..."},
    {ID_OVERWRITE_CHECK, ATOM_BUTTON, nullptr, 0x50010003, 6, 56, 161, 10,
     "&Overwrite files without prompting"},
    {ID_HIDDEN_CHECK, ATOM_BUTTON, nullptr, 0x50010003, 6, 70, 166, 10, ""},
    {ID_UNZIP_BUTTON, ATOM_BUTTON, nullptr, 0x50010001, 174, 6, 50, 14, "&Unzip"},
    {ID_RUN_ARCHIVER_BUTTON, ATOM_BUTTON, nullptr, 0x50010000, 174, 24, 50, 14, "Run &Fardel"},
    {ID_CLOSE_BUTTON, ATOM_BUTTON, nullptr, 0x50010000, 174, 42, 50, 14, "&Close"},
    {ID_HELP_BUTTON, ATOM_BUTTON, nullptr, 0x50010000, 174, 78, 50, 14, "&Help"},
    {ID_ABOUT_BUTTON, ATOM_BUTTON, nullptr, 0x50010000, 174, 60, 50, 14, "&About"},
    {ID_UNUSED_STATIC, ATOM_STATIC, nullptr, 0x50020080, 17, 82, 153, 8, ""},
    {ID_STATUS_LINE, ATOM_STATIC, nullptr, 0x50020081, 0, 101, 230, 8, ""},
    {ID_METER, 0, "meter", 0x50800000, 6, 98, 218, 12, ""},
};

// The OK and Cancel buttons carry the same ids as Unzip and Close in the main dialog.
const ExpectedControl PASSWORD_CONTROLS[] = {
    {ID_PASSWORD_PROMPT, ATOM_STATIC, nullptr, 0x50020000, 6, 6, 174, 24,
     "This self-extracting Zip file is password protected.\n\nPlease type the &password:"},
    {ID_PASSWORD_EDIT, ATOM_EDIT, nullptr, 0x508100A0, 6, 38, 174, 12, ""},
    {ID_UNZIP_BUTTON, ATOM_BUTTON, nullptr, 0x50010001, 35, 56, 50, 14, "OK"},
    {ID_CLOSE_BUTTON, ATOM_BUTTON, nullptr, 0x50010000, 101, 56, 50, 14, "Cancel"},
};

struct ExpectedDialog {
  int16_t x, y, width, height;
  const char* title;
  const ExpectedControl* controls;
  size_t count;
  // The size includes the eight zero bytes at the end, and it is the bound the reader checks
  // against.
  uint32_t size;
};

// Reads a template as DialogBoxIndirectParamA does and checks every field.
class TemplateReader {
 public:
  // The reader keeps only the pointer, so the bytes must outlive it.
  TemplateReader(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) {}

  uint16_t Word() {
    EXPECT_LE(at_ + 2, size_);
    // The value is put together from single bytes, low byte first. This works at any address, and
    // it has to: the templates start at the odd block offsets 3583 and 4233.
    uint16_t value = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return value;
  }
  uint32_t Long() {
    // The low word is read in a statement of its own because C++ does not fix the order in which
    // the two operands of | are evaluated. The words 0x00C4 and 0x90C8 give 0x90C800C4.
    uint32_t low = Word();
    return low | static_cast<uint32_t>(Word()) << 16;
  }
  int16_t Short() { return static_cast<int16_t>(Word()); }
  // A zero-terminated 16-bit text, as ASCII.
  std::string Text() {
    std::string text;
    // The terminator is consumed as well, so an empty text still moves the reader on by one word.
    for (uint16_t c = Word(); c != 0; c = Word()) {
      EXPECT_LT(c, 0x80);
      text.push_back(static_cast<char>(c));
    }
    return text;
  }
  // Alignment counts from the start of the template, not from the memory address. The main
  // template's header ends at 54, so two zero bytes lead to its first control at 56.
  void AlignToLong() {
    while (at_ % 4 != 0) EXPECT_EQ(bytes_[at_++], 0) << "padding at " << at_;
  }
  uint32_t At() const { return at_; }

 private:
  const uint8_t* bytes_;
  uint32_t size_;
  uint32_t at_ = 0;
};

// Each read moves the reader on, so the checks must stay in the order of the template's layout.
// Leaving one out or swapping two of different width would shift all that follow.
void CheckTemplate(const uint8_t* bytes, const ExpectedDialog& dialog) {
  TemplateReader reader(bytes, dialog.size);
  EXPECT_EQ(reader.Long(), DIALOG_STYLE);
  EXPECT_EQ(reader.Long(), 0u);                                  // extended style
  EXPECT_EQ(reader.Word(), dialog.count);
  EXPECT_EQ(reader.Short(), dialog.x);
  EXPECT_EQ(reader.Short(), dialog.y);
  EXPECT_EQ(reader.Short(), dialog.width);
  EXPECT_EQ(reader.Short(), dialog.height);
  EXPECT_EQ(reader.Word(), 0);                                   // no menu
  EXPECT_EQ(reader.Word(), 0);                                   // standard class
  EXPECT_EQ(reader.Text(), dialog.title);
  EXPECT_EQ(reader.Word(), 8);                                   // point size
  EXPECT_EQ(reader.Text(), "MS Sans Serif");
  for (size_t i = 0; i < dialog.count; ++i) {
    const ExpectedControl& control = dialog.controls[i];
    // The trace adds the control's id to each failure below, which otherwise would not show which
    // row it belongs to.
    SCOPED_TRACE("control " + std::to_string(control.id));
    reader.AlignToLong();
    EXPECT_EQ(reader.Long(), control.style);
    EXPECT_EQ(reader.Long(), 0u);
    EXPECT_EQ(reader.Short(), control.x);
    EXPECT_EQ(reader.Short(), control.y);
    EXPECT_EQ(reader.Short(), control.width);
    EXPECT_EQ(reader.Short(), control.height);
    EXPECT_EQ(reader.Word(), control.id);
    if (control.atom != 0) {
      // A first word of 0xFFFF says that an atom follows. Without it, the same place holds the
      // class name as zero-terminated text.
      EXPECT_EQ(reader.Word(), 0xFFFF);
      EXPECT_EQ(reader.Word(), control.atom);
    } else {
      EXPECT_EQ(reader.Text(), control.className);
    }
    EXPECT_EQ(reader.Text(), control.text);
    // A count other than zero would be followed by that many bytes, which this reader does not
    // skip.
    EXPECT_EQ(reader.Word(), 0);                                 // no creation data
  }
  // Eight zero bytes close the template.
  EXPECT_EQ(reader.At() + 8, dialog.size);
  for (uint32_t i = reader.At(); i < dialog.size; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(MessageTable, MainTemplateIsEntry51WithItsFourteenControls) {
  const uint8_t* main = reinterpret_cast<const uint8_t*>(GetMessageText(MSG_MAIN_DIALOG_TEMPLATE));
  // These four bytes are DIALOG_STYLE with the low byte first, checked here without going through
  // TemplateReader.
  EXPECT_EQ(main[0], 0xC4);
  EXPECT_EQ(main[1], 0x00);
  EXPECT_EQ(main[2], 0xC8);
  EXPECT_EQ(main[3], 0x90);
  ExpectedDialog dialog = {94, 23, 230, 114, "", MAIN_CONTROLS, 14, EXPECTED_MAIN_TEMPLATE_SIZE};
  // CheckTemplate indexes the table by the count given above, so a table of another length must
  // stop the test before that call.
  ASSERT_EQ(std::size(MAIN_CONTROLS), 14u);
  CheckTemplate(main, dialog);
}

TEST_F(MessageTable, PasswordTemplateFollowsTheMainOneWithItsFourControls) {
  const uint8_t* block = reinterpret_cast<const uint8_t*>(MessageBlock);
  ExpectedDialog dialog = {71, 71, 186, 76, "Fardel Self-Extractor - Password",
                           PASSWORD_CONTROLS, 4, EXPECTED_PASSWORD_TEMPLATE_SIZE};
  // This template is reached through its own offset, not through a message number.
  CheckTemplate(block + PasswordTemplateOffset, dialog);
}

}  // namespace
