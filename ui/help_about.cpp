// The Help and About boxes of the main dialog. The help text names the
// archive's file; a name too long for the 500-byte text is cut, not
// written past it.
#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/text.h"
#include "ui/ui_state.h"

void ShowHelp() {
  char text[HELP_TEXT_SIZE];
  FormatText(text, sizeof(text), GetMessageText(MSG_HELP), FileNamePart(ArchivePath));
  MessageBoxA(static_cast<HWND>(MainWindow), text, DefaultTitle, MB_OK);
}

void ShowAbout() {
  MessageBoxA(static_cast<HWND>(MainWindow), GetMessageText(MSG_ABOUT), DefaultTitle, MB_OK);
}
