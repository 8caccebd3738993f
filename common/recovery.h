// The program's one way to give up: a message box, then a non-local return
// to the recovery point in force. No error result travels up through the
// reading, walking, decoding and writing code.
//
// Two points exist: the main flow's, established before the envelope is
// opened, and each unpacking run's, which takes its place while the run is
// in progress. A point is established with ESTABLISH_RECOVERY_POINT in the
// function that catches; it yields 0 at once and the unwinding code later.
#pragma once

#include <stdint.h>

#include "common/text.h"
#include "platform/jump.h"

// Unwinding codes; also the result of an unpacking run.
constexpr int RUN_COMPLETED = 0;
constexpr int UNWIND_CANCELLED = 1;   // Cancel at the overwrite question
constexpr int UNWIND_FAILED = 2;      // a fatal error, or the user gave up

struct RecoveryContext {
  PlatformJumpBuffer jump;
  RecoveryContext* previous;   // the point that was in force before this one
};

// The point currently in force; owned by this mechanism.
extern RecoveryContext* RecoveryPoint;
// The code of the unwinding in flight, read by the catcher.
extern int UnwindCode;

void EnterRecoveryPoint(RecoveryContext* context);
void LeaveRecoveryPoint(RecoveryContext* context);

// Must expand inside the catching function: the jump returns into its frame.
#define ESTABLISH_RECOVERY_POINT(context) \
  (EnterRecoveryPoint(&(context)), PLATFORM_SET_JUMP((context).jump) ? UnwindCode : RUN_COMPLETED)

[[noreturn]] void Unwind(int code);
[[noreturn]] void FatalError(const char* text);
[[noreturn]] void ReportHeaderCorrupt();
[[noreturn]] void AbortRun();
// FatalError with a numbered message, formatted with its arguments.
[[noreturn]] void FatalMessage(int number, ...);
// The numbered message formatted with its arguments into MessageBuffer,
// which it returns: what a box that is not a failure shows.
char* FormatMessageText(int number, ...);

// A box with the program's caption, owned by the main dialog (no owner
// before it exists); returns the answer.
int ShowMessageBox(const char* text, uint32_t type);
bool ConfirmOkCancel(const char* text, bool warn);

#if !defined(_WIN32)
// ---- The boxes by number (host builds only) -----------------------------------

// Every box the program shows goes through ShowMessageBox; on the host it
// records, for the handler that answers the box, which numbered message the
// text is (message_numbers.h) and what it was formatted with, so that the
// host decides by number and box kind and never by comparing texts. The
// number is known for a text FormatMessageText or FatalMessage formatted
// last into MessageBuffer and for an entry of the table shown as it is;
// any other text (the info text, a failure of the system) has none.
constexpr int NO_MESSAGE_NUMBER = -1;
struct ShownMessage {
  int number;          // MSG_..., or NO_MESSAGE_NUMBER
  FormatTrace format;  // its arguments and the breaks of its wording in the text
};
// The message of the box being shown; outside ShowMessageBox its number
// is NO_MESSAGE_NUMBER.
const ShownMessage& MessageOfShownBox();
#endif
