// Commands about a window of the program's own (its dialog): wait for it
// or select it by title, read its title, its default button and its
// controls, click a control and type into an edit box. Controls are named by their ids. A click sends BM_CLICK, as a mouse
// click would, and returns once the program has handled it or shows a new
// window because of it; like a user, the driver does not click a hidden or
// disabled control. Typing replaces the edit box's whole text (WM_SETTEXT).
#include "commands.h"
#include "control_lookup.h"
#include "control_state.h"
#include "top_windows.h"
#include "waiting.h"
#include "window_text.h"

namespace {
constexpr UINT kTypeTimeoutMs = 2000;
constexpr UINT kDefaultIdTimeoutMs = 2000;
constexpr DWORD kSelectPollMs = 20;

HWND FindTitledWindow(Session& session, const std::string& title) {
  for (HWND window : VisibleTopWindows(session.process.Id()))
    if (!IsMessageBox(window) && WindowText(window) == title) return window;
  return nullptr;
}
}  // namespace

bool RunExpectWindow(Session& session, const std::string&) {
  Observation seen = WaitForHappening(session);
  Report(session, seen, "window");
  if (seen.what == Happening::kWindow) {
    session.window = seen.window;
    return true;
  }
  if (seen.what == Happening::kEnded) session.Fail("the program ended instead of showing a window");
  if (seen.what == Happening::kBox) session.Fail("a box appeared instead of a window");
  return false;
}

bool RunTitle(Session& session, const std::string&) {
  if (!session.window) {
    session.Fail("no window seen yet");
    return false;
  }
  session.transcript.Write(JsonLine("title").text("text", WindowText(session.window)));
  return true;
}

bool RunRead(Session& session, const std::string& argument) {
  int id = 0;
  HWND control = FindControl(session, argument, id);
  if (!control) return false;
  RecordControl(session, id, ReadControl(control));
  return true;
}

bool RunClick(Session& session, const std::string& argument) {
  int id = 0;
  HWND control = FindClickableControl(session, argument, id);
  if (!control) return false;
  if (!SendAndSettle(session, control, BM_CLICK)) {
    session.Fail("the program did not handle the click on control " + argument);
    return false;
  }
  return true;
}

bool RunType(Session& session, const std::string& argument) {
  size_t blank = argument.find(' ');
  std::string text = blank == std::string::npos ? "" : argument.substr(blank + 1);
  int id = 0;
  HWND control = FindControl(session, argument.substr(0, blank), id);
  if (!control) return false;
  std::wstring wide = WideFromUtf8(text);
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                           SMTO_ABORTIFHUNG, kTypeTimeoutMs, &result) || !result) {
    session.Fail("control " + std::to_string(id) + " did not take the text");
    return false;
  }
  session.transcript.Write(JsonLine("type").number("id", id).text("text", text));
  return true;
}

// The dialog's default push button as the dialog manager knows it
// (DM_GETDEFID); 0 when it names none.
bool RunDefault(Session& session, const std::string&) {
  if (!session.window) {
    session.Fail("no window seen yet");
    return false;
  }
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(session.window, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, kDefaultIdTimeoutMs,
                      &answer);
  long long id = HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : 0;
  session.transcript.Write(JsonLine("default").number("id", id));
  return true;
}

// Makes the program's window with this title (not a box) the window seen
// last, waiting for it to be there: the way back to the main dialog after
// a dialog of its own has closed.
bool RunSelect(Session& session, const std::string& title) {
  DWORD start = GetTickCount();
  HWND window = nullptr;
  while (!(window = FindTitledWindow(session, title))) {
    if (session.process.HasEnded() || GetTickCount() - start >= session.waitMs) {
      session.Fail("no window titled \"" + title + "\"");
      return false;
    }
    Sleep(kSelectPollMs);
  }
  session.window = window;
  session.reported.insert(window);
  session.transcript.Write(JsonLine("select").text("title", title));
  return true;
}
