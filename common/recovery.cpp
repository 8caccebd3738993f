// The failure mechanism: recovery points, FatalError and its relatives.
//
// A failure shows one stop box owned by the main dialog (or no owner before
// it exists) and jumps back to the recovery point in force; the code in
// between is abandoned as it stands. Both catchers end the program soon
// after, so nothing needs repairing on the way.
#include "common/recovery.h"

#include "common/message_text.h"
#include "common/process_state.h"
#include "common/text.h"

RecoveryContext* RecoveryPoint = nullptr;
int UnwindCode = RUN_COMPLETED;

void EnterRecoveryPoint(RecoveryContext* context) {
  context->previous = RecoveryPoint;
  RecoveryPoint = context;
}

void LeaveRecoveryPoint(RecoveryContext* context) { RecoveryPoint = context->previous; }

void Unwind(int code) {
  UnwindCode = code;
  PLATFORM_LONG_JUMP(RecoveryPoint->jump);
  __builtin_unreachable();
}

int ShowMessageBox(const char* text, uint32_t type) {
  return PlatformMessageBox(MainWindow, text, DefaultTitle, type);
}

void FatalError(const char* text) {
  ShowMessageBox(text, MB_OK_ONLY | MB_STOP_ICON);
  Unwind(UNWIND_FAILED);
}

void ReportHeaderCorrupt() { FatalError(HeaderCorruptText); }

void AbortRun() { Unwind(UNWIND_FAILED); }

static char* FormatMessageList(int number, __builtin_va_list arguments) {
  FormatTextList(MessageBuffer, MESSAGE_BUFFER_SIZE, GetMessageText(number), arguments);
  return MessageBuffer;
}

char* FormatMessageText(int number, ...) {
  __builtin_va_list arguments;
  __builtin_va_start(arguments, number);
  char* text = FormatMessageList(number, arguments);
  __builtin_va_end(arguments);
  return text;
}

void FatalMessage(int number, ...) {
  __builtin_va_list arguments;
  __builtin_va_start(arguments, number);
  FatalError(FormatMessageList(number, arguments));
}

bool ConfirmOkCancel(const char* text, bool warn) {
  uint32_t type = MB_OKCANCEL_BUTTONS | (warn ? MB_EXCLAMATION_ICON : 0);
  return ShowMessageBox(text, type) == ANSWER_OK;
}
