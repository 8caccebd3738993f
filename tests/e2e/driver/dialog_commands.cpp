// Commands about a window of the program's own (its dialog): wait for it,
// read its title and its controls, click a control and type into an edit
// box. Controls are named by their ids. A click sends BM_CLICK, as a mouse
// click would, and returns once the program has handled it or shows a new
// window because of it; like a user, the driver does not click a hidden or
// disabled control. Typing replaces the edit box's whole text (WM_SETTEXT).
#include "commands.h"
#include "control_state.h"
#include "waiting.h"
#include "window_text.h"
#include <cstdlib>

namespace {
constexpr UINT kTypeTimeoutMs = 2000;

// The control `text` names in the window seen last; null (after an error
// event) when there is none.
HWND FindControl(Session& session, const std::string& text, int& id) {
  char* end = nullptr;
  id = static_cast<int>(std::strtol(text.c_str(), &end, 10));
  if (text.empty() || *end) {
    session.Fail("a control id must be a number, not \"" + text + "\"");
    return nullptr;
  }
  HWND control = session.window ? GetDlgItem(session.window, id) : nullptr;
  if (!control) session.Fail("no control " + text + " in the window seen last");
  return control;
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
  ControlView view = ReadControl(control);
  session.transcript.Write(JsonLine("control")
                               .number("id", id)
                               .text("class", view.className)
                               .text("text", view.text)
                               .flag("visible", view.visible)
                               .flag("enabled", view.enabled)
                               .flag("checked", view.checked)
                               .flag("default", view.isDefault));
  return true;
}

bool RunClick(Session& session, const std::string& argument) {
  int id = 0;
  HWND control = FindControl(session, argument, id);
  if (!control) return false;
  if (!IsWindowVisible(control) || !IsWindowEnabled(control)) {
    session.Fail("control " + argument + " is hidden or disabled");
    return false;
  }
  session.transcript.Write(JsonLine("click").number("id", id));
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
