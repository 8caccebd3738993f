// The Help and About boxes, owned by the main dialog and captioned with
// the program's title like every box (ShowMessageBox). The help text names
// the archive's file; the message buffer holds the text with the longest
// name (and would cut a longer one, never write past it).
#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"
#include "ui/ui_state.h"

// MessageBuffer is the help text's buffer.
void ShowHelp() { ShowMessageBox(FormatMessageText(MSG_HELP, FileNamePart(ArchivePath)), MB_OK_ONLY); }

void ShowAbout() { ShowMessageBox(GetMessageText(MSG_ABOUT), MB_OK_ONLY); }
