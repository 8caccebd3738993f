// The in-process run of a self-extracting file (see malformed_runner.h).
#include "support/malformed_runner.h"

#include <string.h>

#include "archive/archive_state.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "inflate/inflate_state.h"
#include "platform/posix/posix_hooks.h"
#include "startup/envelope.h"
#include "startup/io_buffers.h"
#include "startup/message_table.h"
#include "support/header_record.h"

namespace {

BuiltFileRun* Recording = nullptr;
constexpr uint32_t PASSWORD_CAPACITY = 256;
char PasswordText[PASSWORD_CAPACITY];

// Every box is recorded and answered 0, the system's "could not show".
int RecordBox(WindowHandle, const char* text, const char*, uint32_t type) {
  if (Recording != nullptr) {
    Recording->texts.push_back(text);
    Recording->types.push_back(type);
  }
  return 0;
}

void ClearBlock(char** block, uint32_t size) {
  if (*block == nullptr) *block = static_cast<char*>(PlatformGlobalAllocFixed(size));
  for (uint32_t i = 0; i < size; ++i) (*block)[i] = 0;
}

// What start-up allocates and fills, released so that the next open makes
// it anew; the text blocks are kept and cleared.
void ResetStartupState() {
  ReleaseIoState();
  if (MessageBlock != nullptr) PlatformGlobalFree(MessageBlock);
  MessageBlock = nullptr;
  if (StartupMessage != nullptr) PlatformLocalFree(StartupMessage);
  StartupMessage = nullptr;
  ClearBlock(&CustomTitle, CUSTOM_TITLE_SIZE);
  ClearBlock(&InfoText, INFO_TEXT_SIZE);
  ClearBlock(&MessageBuffer, MESSAGE_BUFFER_SIZE);
  UnzipFolder[0] = 0;
  SpannedArchive = ExeVolumes = 0;
  EntryEncrypted = DataDescriptorFlag = 0;
  MainWindow = nullptr;
  Password = nullptr;
}

// Runs a start-up step under a recovery point of its own; false when it
// unwound (its message has been shown).
bool RunGuarded(void (*step)()) {
  RecoveryContext context;
  int code = ESTABLISH_RECOVERY_POINT(context);
  if (code == RUN_COMPLETED) step();
  LeaveRecoveryPoint(&context);
  return code == RUN_COMPLETED;
}

// The texts stay readable after a start-up that stopped before the table,
// which is unpacked through the window as at start-up.
void EnsureMessageTable() {
  if (MessageBlock != nullptr) return;
  if (SlideWindow == nullptr || InputBuffer == nullptr || StagingBuffer == nullptr) {
    ReleaseIoState();
    SlideWindow = static_cast<uint8_t*>(PlatformLocalAlloc(WINDOW_ALLOCATION));
    AllocateIoBuffers();
  }
  RunGuarded(LoadMessageTable);
}

void UsePassword(const char* password) {
  if (password == nullptr) return;
  CopyText(PasswordText, password, PASSWORD_CAPACITY);
  Password = PasswordText;
}

void PrepareUnpacking(const std::string& target, const char* password) {
  CopyText(UnzipFolder, target.c_str(), FOLDER_CAPACITY);
  UsePassword(password);
  OverwriteDefault = 1;
  PosixSetDiscardOutput(false);
  PosixSetItemMessageHandler(nullptr);
  MeterVisible = 0;
  FileCount = BytesDone = LastMeterBytes = 0;
}

// The stages up to the end of the run; the run itself is recorded in run.
void Run(const std::string& file, const std::string& target, const char* password, RunExtent extent,
         BuiltFileRun* run) {
  SfxHeaderRecord record;
  if (!ReadHeaderRecord(file, &record)) return;
  memcpy(const_cast<SfxHeaderRecord*>(&SfxHeader), &record, sizeof(record));
  run->stage = RunStage::SpannedRefused;
  if (SfxHeader.Flags & SFX_FLAG_SPANNED) return;
  CopyText(ArchivePath, file.c_str(), FOLDER_CAPACITY);
  run->stage = RunStage::EnvelopeFailed;
  if (!RunGuarded(OpenEnvelope)) return;
  run->stage = RunStage::EnvelopeOpened;
  if (extent == RunExtent::EnvelopeOnly) return;
  run->stage = RunStage::IncompleteStub;
  if (SfxHeader.CompleteMark == 0) return;
  PrepareUnpacking(target, password);
  run->stage = RunStage::RunEnded;
  run->code = UnzipArchive();
  run->fileCount = FileCount;
}

}  // namespace

BuiltFileRun RunBuiltFile(const std::string& file, const std::string& target, const char* password,
                          RunExtent extent) {
  BuiltFileRun run;
  ResetStartupState();
  Recording = &run;
  PosixSetMessageBoxHandler(RecordBox);
  Run(file, target, password, extent, &run);
  Recording = nullptr;
  if (ArchiveFile != 0) PlatformClose(ArchiveFile);
  ArchiveFile = 0;
  EnsureMessageTable();
  return run;
}
