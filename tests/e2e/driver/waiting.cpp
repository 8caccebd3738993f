// Polling for the program's next step (see waiting.h). A box is reported
// with everything it shows; any other window with its class and title.
#include "top_windows.h"
#include "waiting.h"
#include "window_text.h"
#include <set>

namespace {
constexpr DWORD kPollMs = 20;

bool FindNewWindow(Session& session, Observation& seen) {
  HWND other = nullptr;
  for (HWND window : VisibleTopWindows(session.process.Id())) {
    if (session.reported.count(window)) continue;
    if (IsMessageBox(window)) {
      seen = {Happening::kBox, window};
      return true;
    }
    if (!other) other = window;
  }
  if (other) seen = {Happening::kWindow, other};
  return other != nullptr;
}
}  // namespace

Observation WaitForHappening(Session& session) {
  DWORD start = GetTickCount();
  Observation seen{Happening::kTimedOut};
  for (;;) {
    if (FindNewWindow(session, seen)) return seen;
    if (session.process.WaitForEnd(kPollMs)) {
      // A window shown just before the end still counts as shown.
      if (FindNewWindow(session, seen)) return seen;
      return {Happening::kEnded};
    }
    if (GetTickCount() - start >= session.waitMs) return {Happening::kTimedOut};
  }
}

namespace {
// Each send gets a ticket; its answer may come after SendAndSettle has
// returned (when a new window came first), so the answers are noted here
// and not in the caller's stack frame.
ULONG_PTR gLastTicket = 0;
std::set<ULONG_PTR> gAnswered;

void CALLBACK NoteHandled(HWND, UINT, ULONG_PTR ticket, LRESULT) { gAnswered.insert(ticket); }

bool HasNewWindow(Session& session) {
  Observation ignored{Happening::kTimedOut};
  return FindNewWindow(session, ignored);
}

void RunCallbacks() {  // the answer's callback comes through the queue
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}
}  // namespace

bool SendAndSettle(Session& session, HWND window, UINT message) {
  ULONG_PTR ticket = ++gLastTicket;
  if (!SendMessageCallbackW(window, message, 0, 0, NoteHandled, ticket)) return false;
  DWORD start = GetTickCount();
  for (;;) {
    RunCallbacks();
    if (gAnswered.erase(ticket) || HasNewWindow(session) || session.process.HasEnded())
      return true;
    if (GetTickCount() - start >= session.waitMs) return false;
    Sleep(kPollMs);
  }
}

bool WaitForWindowGone(Session& session, HWND window) {
  DWORD start = GetTickCount();
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (GetTickCount() - start >= session.waitMs) return false;
    Sleep(kPollMs);
  }
  return true;
}

void Report(Session& session, const Observation& seen, const char* waitingFor) {
  if (seen.window) session.reported.insert(seen.window);
  switch (seen.what) {
    case Happening::kBox: {
      session.box = ReadMessageBox(seen.window);
      const MessageBoxView& box = session.box;
      session.transcript.Write(JsonLine("box")
                                   .text("caption", box.caption)
                                   .text("text", box.text)
                                   .text("icon", box.icon)
                                   .list("buttons", box.buttons)
                                   .text("default", box.defaultButton));
      break;
    }
    case Happening::kWindow:
      session.transcript.Write(JsonLine("window")
                                   .text("class", ClassName(seen.window))
                                   .text("title", WindowText(seen.window)));
      break;
    case Happening::kEnded:
      session.transcript.Write(
          JsonLine("exit").number("code", static_cast<long long>(session.process.ExitCode())));
      break;
    case Happening::kTimedOut:
      session.transcript.Write(JsonLine("timeout")
                                   .text("waiting-for", waitingFor)
                                   .number("after-ms", session.waitMs));
      break;
  }
}
