// The main dialog: the program's only window of its own. It tells the user
// what the archive is, takes the target folder and the overwrite choice,
// and runs the whole unpacking synchronously inside its Unzip button
// (unzip_command.cpp). It is built from entry 51 of the message table.
#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "platform/win32/wide_text.h"
#include "ui/ui_state.h"
#include "ui/user_interface.h"

UINT_PTR ProgressTimer = 0;

// The message block holds enough bytes behind entry 51 for the copy.
void RunMainDialog() {
  RunTemplateDialog(GetMessageText(MSG_MAIN_DIALOG_TEMPLATE), MAIN_TEMPLATE_COPY_SIZE, nullptr, MainDialogProc);
}

// Controls that a template lacks are left alone.
void ShowItem(HWND dialog, int item, int how) {
  HWND control = GetItem(dialog, item);
  if (control != nullptr) ShowWindow(control, how);
}

void ClearStatusLine(HWND dialog) { SetItemText(dialog, ID_STATUS_LINE, ""); }

static void RemoveBrowseWithoutShell(HWND dialog) {
  bool browser = ShellBrowseForFolder != nullptr &&
                 ShellGetPathFromIdList != nullptr;
  if (!browser || NewShell == 0) DestroyWindow(GetItem(dialog, ID_BROWSE_BUTTON));
}

// The characters of a UTF-8 text: every byte but the continuation bytes
// (10xxxxxx) starts one.
static uint32_t CharacterCount(const char* text) {
  uint32_t count = 0;
  for (; *text != 0; ++text) count += (*text & 0xC0) != 0x80;
  return count;
}

static void ShowIntroductionAndTitle(HWND dialog) {
  const char* name = FileNamePart(ArchivePath);
  const char* shown = CharacterCount(name) <= INTRODUCTION_NAME_MAX ? name : GetMessageText(MSG_THIS_FILE);
  SetItemText(dialog, ID_INTRODUCTION, FormatMessageText(MSG_INTRODUCTION, shown));

  // The system has taken its copy of the line: the title is formatted in
  // MessageBuffer too. (The longest, a name of 260 characters of three
  // bytes behind the program's title, takes 805 of its 2048 bytes.)
  const char* title = MessageBuffer;
  FormatText(MessageBuffer, MESSAGE_BUFFER_SIZE, "%s - %s", DefaultTitle, name);
  if (SfxHeader.Flags & SFX_FLAG_SETUP_TITLE) {
    title = CustomTitle[0] != 0 ? CustomTitle : GetMessageText(MSG_SETUP_TITLE);
  }
  SetWindowTextW(dialog, ToWideFirst(title));
}

// A folder of "." stands for the current one; the name has no letters, so
// the plain comparison is the case-blind one.
static void ShowTargetFolder(HWND dialog) {
  if (UnzipFolder[0] == 0) {
    DefaultUnzipFolder(UnzipFolder);
  } else if (UnzipFolder[0] == '.' && UnzipFolder[1] == 0) {
    GetCurrentFolder(UnzipFolder, FOLDER_CAPACITY);
  }
  SetItemText(dialog, ID_FOLDER_EDIT, UnzipFolder);
}

static void StartDialog(HWND dialog) {
  CentreOnScreen(dialog);
  RemoveBrowseWithoutShell(dialog);
  SendItemMessage(dialog, ID_OVERWRITE_CHECK, BM_SETCHECK, OverwriteDefault, 0);
  ShowItem(dialog, ID_METER, SW_HIDE);
  UnzipRunning = 0;
  ShowIntroductionAndTitle(dialog);
  SendItemMessage(dialog, ID_FOLDER_EDIT, EM_LIMITTEXT, PATH_MAX_UNITS, 0);
  ShowTargetFolder(dialog);
  MainWindow = dialog;
  ShowItem(dialog, ID_HIDDEN_CHECK, SW_HIDE);
  ClearStatusLine(dialog);
  if (AutoMode) PostMessageA(dialog, WM_COMMAND, ID_UNZIP_BUTTON, 0);
}

// Only clicks (notification code 0) act: the whole wParam is the id.
static void OnCommand(HWND dialog, WPARAM command) {
  switch (command) {
    case ID_UNZIP_BUTTON:
      RunUnzip(dialog);
      break;
    case ID_CLOSE_BUTTON:
      EndDialog(dialog, 1);
      break;
    case ID_HELP_BUTTON:
      ShowHelp();
      break;
    case ID_ABOUT_BUTTON:
      ShowAbout();
      break;
    case ID_RUN_ARCHIVER_BUTTON:
      if (RunArchiver()) EndDialog(dialog, 1);
      break;
    case ID_BROWSE_BUTTON:
      BrowseForFolder(dialog);
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      StartDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      OnCommand(dialog, wParam);
      return TRUE;
    case WM_TIMER:
      if (wParam == METER_TIMER_ID) OnMeterTimer(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}
