// Shared support of the host unit tests (see host_fixture.h).
#include "support/host_fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "inflate/inflate_state.h"
#include "platform/posix/posix_hooks.h"
#include "startup/io_buffers.h"
#include "startup/message_table.h"
#include "stream/cancel_check.h"

constexpr uint32_t DEFAULT_ANSI_CODE_PAGE = 1252;

// Puts the program's global state back to a known start for each test, answers its message boxes
// from a queue, and hands out files and folders under one temp root. A test resets first, then
// queues its answers, runs program code, and reads RecordedBoxes. The order matters because the
// reset empties both the record and the queue.
std::vector<RecordedBox> RecordedBoxes;
static std::deque<int> PendingAnswers;

// The box is recorded before the queue is looked at, so one that finds no answer still shows up in
// RecordedBoxes.
static int ScriptedBox(WindowHandle, const char* text, const char* caption, uint32_t type) {
  RecordedBoxes.push_back({text, caption, type});
  if (PendingAnswers.empty()) return 0;
  int answer = PendingAnswers.front();
  PendingAnswers.pop_front();
  return answer;
}

// Replaces any answers still waiting: queueing {1} and then {2} leaves only 2.
void QueueAnswers(std::vector<int> answers) { PendingAnswers.assign(answers.begin(), answers.end()); }

// A clock on which the write check's interval has passed at every reading,
// so that the check runs after each write, as the tables of checks count.
static uint32_t SteppingTicks = 0;
static uint32_t SteppingClock() { return SteppingTicks += WRITE_CHECK_INTERVAL_MS; }

void ResetMessageBoxes() {
  RecordedBoxes.clear();
  PendingAnswers.clear();
  PosixSetMessageBoxHandler(ScriptedBox);
  PosixSetMessageSource(nullptr);
  PosixSetTickSource(SteppingClock);
}

// A null block is fine here, as free ignores it. The zero fill makes each text block read as an
// empty string.
static void Reallocate(char** block, uint32_t size) {
  free(*block);
  *block = static_cast<char*>(calloc(size, 1));
}

static void CloseIfOpen(FileHandle* file) {
  if (*file != 0) PlatformClose(*file);
  *file = 0;
}

// These buffers are kept from test to test and their contents are not cleared, so the window still
// holds what the last run wrote.
static void EnsureIoBuffers() {
  if (SlideWindow == nullptr) SlideWindow = static_cast<uint8_t*>(calloc(WINDOW_ALLOCATION, 1));
  if (InputBuffer == nullptr || StagingBuffer == nullptr) AllocateIoBuffers();
}

static void EnsureMessageTable() {
  if (MessageBlock != nullptr) return;
  RecoveryContext context;
  // If the load unwinds, control comes back to this line with another code and the load is not
  // tried again. The point is left on both paths.
  if (ESTABLISH_RECOVERY_POINT(context) == RUN_COMPLETED) LoadMessageTable();
  LeaveRecoveryPoint(&context);
}

void ResetProgramState() {
  ResetMessageBoxes();
  Reallocate(&CustomTitle, CUSTOM_TITLE_SIZE);
  Reallocate(&InfoText, INFO_TEXT_SIZE);
  Reallocate(&MessageBuffer, MESSAGE_BUFFER_SIZE);
  free(StartupMessage);
  StartupMessage = nullptr;
  CloseIfOpen(&ArchiveFile);
  CloseIfOpen(&OutputFile);
  ArchivePath[0] = 0;
  UnzipFolder[0] = 0;
  AutoMode = OverwriteDefault = NewShell = 0;
  EntryEncrypted = DataDescriptorFlag = 0;
  SpannedArchive = ExeVolumes = 0;
  MainWindow = nullptr;
  ReadsSinceWrite = 0;
  PosixSetDiscardOutput(false);
  for (char letter = 'A'; letter <= 'Z'; ++letter) PosixMapDrive(letter, nullptr);
  PosixForgetShortNames();
  PosixConfineOutput(nullptr);
  BuildCrc32Table();
  CompleteZipSignatures();
  EnsureIoBuffers();
  EnsureMessageTable();
}

// The temp area outlives every static object, so that the clean-up at exit
// can still name it.
static const char* TempRoot() {
  // mkdtemp fills in the local array, so the name is copied to the heap before the array goes
  // away. The exit handler calls TempRoot again, which by then only returns the stored pointer.
  static const char* root = [] {
    char pattern[] = "/tmp/fardel-unit-XXXXXX";
    const char* made = strdup(mkdtemp(pattern));
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TempRoot(), ignored);
    });
    return made;
  }();
  return root;
}

std::string MakeTempFolder() {
  // Counts through the whole process, so the folders are t1, t2 and so on, and none is handed out
  // twice.
  static int counter = 0;
  std::string folder = std::string(TempRoot()) + "/t" + std::to_string(++counter);
  std::filesystem::create_directories(folder);
  return folder;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened gives an empty vector, just as an empty file does; use FileExists
// to tell them apart.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True for folders as well as files.
bool FileExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

std::string Repeat(const std::string& piece, size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// A code page the host cannot stand in for would leave the test judging by
// another: the test fails.
ScopedCodePage::ScopedCodePage(uint32_t ansiCodePage) {
  if (!PosixSetCodePage(ansiCodePage)) ADD_FAILURE() << "no stand-in for code page " << ansiCodePage;
}

ScopedCodePage::~ScopedCodePage() { PosixSetCodePage(DEFAULT_ANSI_CODE_PAGE); }
