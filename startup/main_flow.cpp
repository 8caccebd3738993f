// The main flow of one run of the program, from start-up to exit.
//
// SfxMain prepares the process (PrepareProgram), establishes the start-up
// recovery point, opens and verifies the envelope, answers "-info", refuses
// an unfinished stub, takes the run modes from the header
// (TakeHeaderModes), shows the optional start-up message, takes the run
// modes of the command line, and runs the main dialog; all work after that
// happens inside the dialog. Every path ends with exit code 0. The host's
// unpacking commands run the same preparation and header modes, through
// the host platform layer.
#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "common/zip_format.h"
#include "startup/command_line.h"
#include "startup/envelope.h"
#include "startup/envelope_rules.h"
#include "startup/io_buffers.h"
#include "startup/main_flow.h"
#include "startup/message_table.h"
#include "ui/user_interface.h"

constexpr uint32_t MAJOR_VERSION_MASK = 0xFF;
constexpr uint32_t FIRST_NEW_SHELL_VERSION = 4;

static void PrepareProcess(InstanceHandle instance) {
  WaitCursor = PlatformWaitCursor();
  ArrowCursor = PlatformArrowCursor();
  ProgramInstance = instance;
  PlatformSetQuietErrorMode();
}

static void LoadShellBrowser() {
  ModuleHandle shell = PlatformLoadSystemLibrary("Shell32.dll");
  ShellModule = shell;
  if (shell == nullptr) return;
  ShellBrowseForFolder = PlatformFindEntry(shell, "SHBrowseForFolderW");
  ShellGetPathFromIdList = PlatformFindEntry(shell, "SHGetPathFromIDListW");
}

static void AllocateTextBlocks() {
  CustomTitle = static_cast<char*>(PlatformGlobalAllocFixed(CUSTOM_TITLE_SIZE));
  InfoText = static_cast<char*>(PlatformGlobalAllocFixed(INFO_TEXT_SIZE));
  MessageBuffer = static_cast<char*>(PlatformGlobalAllocFixed(MESSAGE_BUFFER_SIZE));
}

void ResolveLongName(char* path) {
  char foundName[FOUND_NAME_CAPACITY];
  uint32_t attributes;
  if (!PlatformFindFirst(path, foundName, &attributes)) return;
  char* lastComponent = const_cast<char*>(FileNamePart(path));
  uint32_t room = FOLDER_CAPACITY - static_cast<uint32_t>(lastComponent - path);
  CopyText(lastComponent, foundName, room);
}

// The start-up message: OK alone, or a question whose negative answer ends
// the program before anything is unpacked. Returns false to end.
static bool AcceptStartupMessage(uint32_t flags) {
  if (StartupMessage == nullptr) return true;
  uint32_t buttons = MB_OK_ONLY;
  if (flags & SFX_FLAG_STARTUP_QUESTION) {
    buttons = (flags & SFX_FLAG_STARTUP_OKCANCEL) ? MB_OKCANCEL_BUTTONS : MB_YESNO_BUTTONS;
  }
  // The title block holds a text only with SFX_FLAG_CUSTOM_TITLE: the
  // envelope copies the title into the zero-filled block only then.
  const char* caption = CustomTitle[0] != 0 ? CustomTitle : DefaultTitle;
  int answer = PlatformMessageBox(nullptr, StartupMessage, caption, buttons);
  if (answer == ANSWER_NO || answer == ANSWER_CANCEL) return false;
  PlatformLocalFree(StartupMessage);
  StartupMessage = nullptr;
  return true;
}

static void ReleaseTextBlocks() {
  static char** const blocks[] = {&CustomTitle, &InfoText, &MessageBuffer, &MessageBlock};
  for (char** block : blocks) {
    if (*block != nullptr) PlatformGlobalFree(*block);
    *block = nullptr;
  }
}

static void Teardown() {
  ReleaseIoState();
  ReleaseTextBlocks();
  if (ShellModule != nullptr) PlatformUnloadModule(ShellModule);
  ShellModule = nullptr;
}

// Steps after the start-up recovery point: everything here that fails
// unwinds to SfxMain, which then ends the program without the teardown.
static void RunProgram(char* commandTail) {
  OpenEnvelope();
  if (HasInfoSwitch(commandTail)) {
    ShowMessageBox(InfoText, MB_OK_ONLY);   // no owner: the dialog does not exist yet
    return;
  }
  if (!StubFinished(SfxHeader.CompleteMark)) {
    ShowMessageBox(GetMessageText(MSG_INCOMPLETE_STUB), MB_STOP_ICON);
    return;
  }
  uint32_t flags = SfxHeader.Flags;
  TakeHeaderModes(flags);
  RegisterMeterClass(ProgramInstance);
  if (!AcceptStartupMessage(flags)) return;
  AutoMode = (flags & SFX_FLAG_AUTO) ? 1 : 0;   // until the command line says otherwise
  ParseCommandLine(commandTail);
  RunMainDialog();
  Teardown();
}

void TakeHeaderModes(uint32_t flags) {
  OverwriteDefault = (flags & SFX_FLAG_OVERWRITE) ? 1 : 0;
  EntryEncrypted = (flags & SFX_FLAG_PASSWORD) ? 1 : 0;
}

void PrepareProgram(InstanceHandle instance) {
  PlatformLimitLibrarySearch();
  PlatformPrepareControls();
  PrepareProcess(instance);
  // Set as soon as the version is known, rather than kept until after the
  // envelope: only the main dialog reads it.
  NewShell = ((PlatformVersion() & MAJOR_VERSION_MASK) >= FIRST_NEW_SHELL_VERSION) ? 1 : 0;
  LoadShellBrowser();
  AllocateTextBlocks();
  PlatformModuleFileName(instance, ArchivePath, FOLDER_CAPACITY);
  ResolveLongName(ArchivePath);
}

int SfxMain(InstanceHandle instance, char* commandTail) {
  PrepareProgram(instance);
  RecoveryContext startupRecovery;
  if (ESTABLISH_RECOVERY_POINT(startupRecovery) == RUN_COMPLETED) RunProgram(commandTail);
  LeaveRecoveryPoint(&startupRecovery);
  return 0;
}
