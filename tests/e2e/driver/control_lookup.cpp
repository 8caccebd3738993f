// Control lookup by id (see control_lookup.h).
#include "control_lookup.h"
#include <cstdlib>

// Turns the id text of a script command into a window handle, reporting a failure to the session
// before returning null, so handlers need only return false.
HWND FindControl(Session& session, const std::string& text, int& id, bool allowWindow) {
  char* end = nullptr;
  id = static_cast<int>(std::strtol(text.c_str(), &end, 10));
  // For "12x" end stops at the 'x'; empty text leaves end on the terminating zero and needs its
  // own test.
  if (text.empty() || *end) {
    session.Fail("a control id must be a number, not \"" + text + "\"");
    return nullptr;
  }
  HWND control = nullptr;
  if (session.window) control = allowWindow && id == 0 ? session.window : GetDlgItem(session.window, id);
  if (!control) session.Fail("no control " + text + " in the window seen last");
  return control;
}

HWND FindClickableControl(Session& session, const std::string& text, int& id) {
  HWND control = FindControl(session, text, id);
  if (!control) return nullptr;
  if (!IsWindowVisible(control) || !IsWindowEnabled(control)) {
    session.Fail("control " + text + " is hidden or disabled");
    return nullptr;
  }
  // Recorded before the caller clicks, so the click precedes its effects in the transcript.
  session.transcript.Write(JsonLine("click").number("id", id));
  return control;
}
