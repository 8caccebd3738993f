// The write check and the cancellation check that runs after writes of
// unpacked data, once the tick count has moved on by an interval since it
// last ran there, and the read check that runs the same cancellation check
// when member data keeps arriving without anything to write.
//
// The cancellation check is the only message pump while an unpacking run is
// in progress: paint and timer messages are dispatched as usual, the mouse
// keeps the hourglass, and user input aimed at the dialog turns into the
// "abort?" question, so no second action can start inside a run.
//
// A deflate stream can be all blocks without output (millions of empty
// stored or fixed blocks): no write ever comes, so without the read check
// the window would not answer until the stream ends.
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "stream/cancel_check.h"
#include "stream/stream_state.h"

// Window messages the check sorts, by their Win32 values.
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_VKEYTOITEM = 0x002E;
constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t CHAR_RELEASED_BIT = 0x80000000u;   // lParam bit 31 of WM_CHAR

// A benchmark-only build (FARDEL_BENCH_NO_CANCEL_CHECK, set by bench.sh for
// its second stub alone) leaves the cancellation check out, so that its
// share of a run's time can be measured; shipped and test builds keep it.
#ifdef FARDEL_BENCH_NO_CANCEL_CHECK
constexpr bool CANCEL_CHECK_IN_RUN = false;
#else
constexpr bool CANCEL_CHECK_IN_RUN = true;
#endif

// Output reaches the file a window (32768 bytes) at a time, and even coded
// at the longest codes (15 bits a byte) a window's worth takes fewer input
// blocks than this; a stream that reads more without writing is making no
// output, and from then on each further read runs the check.
constexpr uint32_t READS_BEFORE_READ_CHECK = 32;
uint32_t ReadsSinceWrite = 0;

// A Yes to the "abort?" question ends the run.
static void EndRunIfCancelled() {
  if (CANCEL_CHECK_IN_RUN && CheckForCancel()) Unwind(UNWIND_FAILED);
}

// Checking after every write is not needed: what the check does shows only
// on a human's scale (a window that repaints, a click that gets its
// question), and a 2048-byte write takes microseconds, so thousands of
// writes go by before anyone could tell. Each check asks the window system
// for its queue, though, and where that is a round trip to another process
// (Wine's server) the asking costs more than the write. The tick count
// costs no such trip; with it, the queue is asked after a write only when
// the interval has passed since it was last asked there, which keeps a
// window's answer well within what a person notices (about 100 ms) even
// with the count's 16 ms steps. The difference of two readings stays right
// when the count wraps.
uint32_t LastWriteCheckTick = 0;

static bool WriteCheckIsDue() {
  uint32_t now = PlatformTickCount();
  if (now - LastWriteCheckTick < WRITE_CHECK_INTERVAL_MS) return false;
  LastWriteCheckTick = now;
  return true;
}

void CheckWrite(bool complete) {
  if (!complete) ReportMemberFault(MSG_WRITE_ERROR);
  ReadsSinceWrite = 0;
  if (CANCEL_CHECK_IN_RUN && WriteCheckIsDue()) EndRunIfCancelled();
}

void CheckRead() {
  if (ReadsSinceWrite < READS_BEFORE_READ_CHECK) {
    ++ReadsSinceWrite;
    return;
  }
  EndRunIfCancelled();
}

static bool IsPointerTracking(uint32_t message) {
  return message == WM_SETCURSOR || message == WM_NCMOUSEMOVE || message == WM_MOUSEMOVE;
}

static bool IsUserInput(uint32_t message) {
  switch (message) {
    case WM_VKEYTOITEM:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

static bool IsAimedAtDialog(WindowHandle window) {
  WindowHandle dialog = MainWindow;
  return window == dialog || PlatformParentWindow(window) == dialog;
}

bool CheckForCancel() {
  PendingMessage pending;
  while (PlatformPeekMessage(&pending)) {
    if (IsPointerTracking(pending.message)) {
      PlatformSetCursor(WaitCursor);
      continue;
    }
    if (IsUserInput(pending.message)) {
      if (pending.message == WM_CHAR && (pending.lParam & CHAR_RELEASED_BIT) == 0) continue;
      if (!IsAimedAtDialog(pending.window)) continue;
      uint32_t type = MB_YESNO_BUTTONS | MB_QUESTION_ICON | MB_SECOND_BUTTON_DEFAULT;
      return ShowMessageBox(GetMessageText(MSG_ABORT_QUESTION), type) == ANSWER_YES;
    }
    PlatformDispatchMessage(&pending);
  }
  return false;
}
