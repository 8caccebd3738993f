// Waiting for the next thing the program under test does: show a message
// box, show another window, or end; or for nothing to happen in time.
#pragma once
#include "session.h"

enum class Happening { kBox, kWindow, kEnded, kTimedOut };

struct Observation {
  Happening what;
  HWND window = nullptr;
};

// Polls until a visible top-level window that is not yet reported appears
// (a message box before any other), the process ends, or the session's
// wait limit passes.
Observation WaitForHappening(Session& session);
// Polls until `window` is gone or hidden; false when it is still there.
bool WaitForWindowGone(Session& session, HWND window);
// Sends `message` to a window of the program without waiting for the
// answer, then polls until the program has handled it, shows a new window
// while handling it (a modal box, say), or ends. False when none of these
// happens within the session's wait limit.
bool SendAndSettle(Session& session, HWND window, UINT message);
// Writes the transcript event of an observation (box, window, exit or
// timeout) and notes the window as reported; `waitingFor` names what the
// script expected.
void Report(Session& session, const Observation& seen, const char* waitingFor);
