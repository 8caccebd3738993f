// Commands that wait for a control of the window seen last to reach a
// state: show a text, become visible or become hidden. The control's whole
// state is recorded once it is there; a timeout event when it never is.
// They poll (WM_GETTEXT under a time limit, IsWindowVisible), so they also
// watch a program that is busy unpacking and answers only between blocks.
#include "commands.h"
#include "control_lookup.h"
#include "control_state.h"
#include "window_text.h"

namespace {
constexpr DWORD kWatchPollMs = 20;

using Condition = bool (*)(HWND control, const std::string& wanted);

bool ShowsText(HWND control, const std::string& wanted) { return WindowText(control) == wanted; }
bool IsShown(HWND control, const std::string&) { return IsWindowVisible(control) != FALSE; }
bool IsHidden(HWND control, const std::string&) { return !IsWindowVisible(control); }

bool WaitFor(Session& session, const std::string& idText, const std::string& wanted,
             Condition reached, const char* waitingFor) {
  int id = 0;
  HWND control = FindControl(session, idText, id);
  if (!control) return false;
  DWORD start = GetTickCount();
  while (!reached(control, wanted)) {
    if (!IsWindow(control) || GetTickCount() - start >= session.waitMs) {
      session.transcript.Write(
          JsonLine("timeout").text("waiting-for", waitingFor).number("after-ms", session.waitMs));
      return false;
    }
    Sleep(kWatchPollMs);
  }
  RecordControl(session, id, ReadControl(control));
  return true;
}
}  // namespace

bool RunWaitText(Session& session, const std::string& argument) {
  size_t blank = argument.find(' ');
  std::string wanted = blank == std::string::npos ? "" : argument.substr(blank + 1);
  return WaitFor(session, argument.substr(0, blank), wanted, ShowsText, "text");
}

bool RunWaitVisible(Session& session, const std::string& argument) {
  return WaitFor(session, argument, "", IsShown, "visible");
}

bool RunWaitHidden(Session& session, const std::string& argument) {
  return WaitFor(session, argument, "", IsHidden, "hidden");
}
