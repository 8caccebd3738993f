// The question whether an existing file may be replaced. Yes goes on, No
// passes the member over and leaves the file alone, Cancel ends the run.
// While the question is up the meter shows the progress so far.
#include "archive/archive_state.h"
#include "startup/message_numbers.h"
#include "startup/message_table.h"
#include "startup/recovery.h"
#include "startup/startup_state.h"
#include "startup/text.h"
#include "ui/controls.h"

static void BringMeterUpToDate() {
  PlatformSendItemMessage(MainWindow, ID_METER, MTR_SETPOS, ProgressPercent(), 0);
  PlatformInvalidateItem(MainWindow, ID_METER);
  PlatformUpdateWindow(MainWindow);
}

// A box that could not be shown counts as No: nothing is replaced.
int ConfirmOverwrite() {
  if (OverwriteDefault) return 1;
  if (!ProbePath(OutputPath).present) return 1;
  if (MeterVisible) BringMeterUpToDate();
  CopyText(CurrentFileName, OutputPath, OUTPUT_PATH_SIZE);
  char question[OVERWRITE_QUESTION_SIZE];
  FormatText(question, sizeof(question), GetMessageText(MSG_OVERWRITE_QUESTION), CurrentFileName);
  int answer = PlatformMessageBox(MainWindow, question, DefaultTitle, MB_YESNOCANCEL_BUTTONS);
  if (answer == ANSWER_CANCEL) Unwind(UNWIND_CANCELLED);
  return answer == ANSWER_YES ? 1 : 0;
}
