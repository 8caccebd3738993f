// The question whether an existing file may be replaced (one is there:
// CheckExistingFile). Yes goes on, No passes the member over and leaves
// the file alone, Cancel ends the run. While the question is up the meter
// shows the progress so far.
#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"

// A box that could not be shown counts as No: nothing is replaced.
bool ConfirmOverwrite() {
  if (OverwriteDefault) return true;
  if (MeterVisible) RefreshMeter(true);
  // Formatted in MessageBuffer, which holds the question with the longest
  // path: nothing else is formatted while the box is up.
  int answer = ShowMessageBox(FormatMessageText(MSG_OVERWRITE_QUESTION, CurrentFileName), MB_YESNOCANCEL_BUTTONS);
  if (answer == ANSWER_CANCEL) Unwind(UNWIND_CANCELLED);
  return answer == ANSWER_YES;
}
