// The password prompt shown before an unpacking run of an encrypted
// archive. Its template lies in the message table, behind the main
// dialog's, and is copied into a buffer of its own for every showing. What the user confirms becomes the
// stored password; the memory of every copy of it is wiped before it is
// released, so no password lingers in freed memory.
#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"
#include "ui/password_template.h"
#include "ui/ui_state.h"

// Zeroes a text up to its terminator: the system writes a fetched text
// and its zero, nothing behind them.
static void WipeText(char* text) {
  volatile char* p = text;
  while (*p != 0) *p++ = 0;
}

static void ReleasePassword() {
  if (Password == nullptr) return;
  WipeText(Password);
  PlatformGlobalFree(Password);
  Password = nullptr;
}

// OK: keeps the typed text as the password. An empty box, or no memory for
// the copy, leaves the dialog up.
static void AcceptPassword(HWND dialog) {
  char typed[PASSWORD_FIELD_SIZE];
  UINT length = GetDlgItemTextA(dialog, ID_PASSWORD_EDIT, typed, PASSWORD_FIELD_LIMIT);
  if (length == 0) return;
  ReleasePassword();
  Password = static_cast<char*>(PlatformGlobalAllocFixed(length + 1));
  if (Password != nullptr) CopyText(Password, typed, length + 1);
  WipeText(typed);
  if (Password != nullptr) EndDialog(dialog, 1);
}

INT_PTR CALLBACK PasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreOnScreen(dialog);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) AcceptPassword(dialog);
      if (wParam == IDCANCEL) EndDialog(dialog, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

uint8_t AskPassword(HWND owner) {
  if (!EntryEncrypted) return 1;
  uint8_t* buffer = static_cast<uint8_t*>(PlatformLocalAlloc(PASSWORD_TEMPLATE_BUFFER_SIZE));
  if (buffer == nullptr) FatalError(NoMemoryForResourcesText);
  __builtin_memcpy(buffer, MessageBlock + PasswordTemplateOffset, PasswordTemplateSize);
  INT_PTR result = RunTemplateDialog(buffer, PASSWORD_TEMPLATE_BUFFER_SIZE, owner, PasswordDlgProc);
  PlatformLocalFree(buffer);
  return static_cast<uint8_t>(result);
}
