// Finding a control of the window seen last by the id a script names.
#pragma once
#include "session.h"
#include <string>

// The control `text` names (a decimal id) in the window seen last; null,
// after an error event, when the text is no number or there is no such
// control. With allowWindow, id 0 names the window itself.
HWND FindControl(Session& session, const std::string& text, int& id, bool allowWindow = false);
// The same for a control that a user could click: visible and enabled;
// the click is then recorded. Null, after an error event, otherwise.
HWND FindClickableControl(Session& session, const std::string& text, int& id);
