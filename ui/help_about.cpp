// The message boxes of the user interface, all owned by the main dialog
// and captioned with the program's title; among them the Help and About
// boxes. The help text names the archive's file; a name too long for the
// 500-byte text is cut, not written past it.
#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/text.h"
#include "ui/ui_state.h"

void ShowBox(const char* text, UINT type) { MessageBoxA(static_cast<HWND>(MainWindow), text, DefaultTitle, type); }

void ShowHelp() {
  char text[HELP_TEXT_SIZE];
  FormatText(text, sizeof(text), GetMessageText(MSG_HELP), FileNamePart(ArchivePath));
  ShowBox(text, MB_OK);
}

void ShowAbout() { ShowBox(GetMessageText(MSG_ABOUT), MB_OK); }
