// The failure mechanism: recovery points, FatalError and its relatives.
//
// A failure shows one stop box owned by the main dialog (or no owner before
// it exists) and jumps back to the recovery point in force; the code in
// between is abandoned as it stands. Both catchers end the program soon
// after, so nothing needs repairing on the way.
#include "common/recovery.h"

#include "common/message_numbers.h"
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

#if !defined(_WIN32)
static ShownMessage FormattedMessage = {NO_MESSAGE_NUMBER, {}};   // what MessageBuffer holds
static ShownMessage BoxMessage = {NO_MESSAGE_NUMBER, {}};

const ShownMessage& MessageOfShownBox() { return BoxMessage; }

// The message text is: the one formatted into MessageBuffer, or an entry
// of the table itself, whose every line break is its wording's.
static ShownMessage MessageOfText(const char* text) {
  if (text == MessageBuffer && FormattedMessage.number != NO_MESSAGE_NUMBER) return FormattedMessage;
  ShownMessage message = {NO_MESSAGE_NUMBER, {}};
  for (int number = 0; MessageBlock != nullptr && number < MSG_MAIN_DIALOG_TEMPLATE; ++number) {
    if (text == GetMessageText(number)) message.number = number;
  }
  FormatTrace& format = message.format;
  for (uint32_t at = 0; message.number != NO_MESSAGE_NUMBER && text[at] != 0; ++at) {
    if (text[at] == '\n' && format.breakCount < FORMAT_TRACE_BREAKS) format.breaks[format.breakCount++] = at;
  }
  return message;
}
#endif

int ShowMessageBox(const char* text, uint32_t type) {
#if !defined(_WIN32)
  BoxMessage = MessageOfText(text);
  int answer = PlatformMessageBox(MainWindow, text, DefaultTitle, type);
  BoxMessage = {NO_MESSAGE_NUMBER, {}};
  return answer;
#else
  return PlatformMessageBox(MainWindow, text, DefaultTitle, type);
#endif
}

void FatalError(const char* text) {
  ShowMessageBox(text, MB_OK_ONLY | MB_STOP_ICON);
  Unwind(UNWIND_FAILED);
}

// Out of line: inlined, each caller would carry the text's address and its
// relocation.
__attribute__((noinline)) void ReportHeaderCorrupt() { FatalError(HeaderCorruptText); }

void AbortRun() { Unwind(UNWIND_FAILED); }

static char* FormatMessageList(int number, __builtin_va_list arguments) {
#if !defined(_WIN32)
  FormattedMessage = {number, {}};
  FormatTracing = &FormattedMessage.format;
#endif
  FormatTextList(MessageBuffer, MESSAGE_BUFFER_SIZE, GetMessageText(number), arguments);
#if !defined(_WIN32)
  FormatTracing = nullptr;
#endif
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
