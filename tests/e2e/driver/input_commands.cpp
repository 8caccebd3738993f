// Commands that give the program input the way a user's keyboard and mouse
// do: messages put into its queue rather than sent, so that its own message
// loop sees them. That matters while it unpacks: its loop then looks at
// every key and click itself. A posted command returns at once; the next
// waiting command sees what the program made of the input.
//
//   key ID NAME      key down and up (Enter, Escape, Space, Tab, or one
//                    letter or digit) at control ID, 0 for the window
//   mouse-click ID   left button down and up at the control's centre
//   post-click ID    BM_CLICK put into the queue: a click whose handling
//                    may take long (an unpacking run) and is not waited for
//   shift down|up    holds or releases the Shift key in the program's
//                    keyboard state
#include "commands.h"
#include "control_lookup.h"
#include <cctype>

namespace {
constexpr LPARAM kKeyUpBits = 0xC0000000;  // previous state down, transition up

struct NamedKey {
  const char* name;
  UINT code;
};

const NamedKey kNamedKeys[] = {
    {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE}, {"Tab", VK_TAB},
};

UINT KeyCode(const std::string& name) {
  for (const auto& key : kNamedKeys)
    if (name == key.name) return key.code;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
  return 0;
}

LPARAM KeyBits(UINT code) {
  return 1 | (static_cast<LPARAM>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC)) << 16);
}

// Reads "ID REST": the control and the text after the first blank.
HWND ControlAndRest(Session& session, const std::string& argument, int& id, std::string& rest,
                    bool allowWindow) {
  size_t blank = argument.find(' ');
  rest = blank == std::string::npos ? "" : argument.substr(blank + 1);
  return FindControl(session, argument.substr(0, blank), id, allowWindow);
}

// A second half (the key-up of a press, the button-up of a click) may
// find its window closed by the first half (Enter on a dialog's OK), all
// the sooner on a busy machine: a window that is gone took the input, and
// only a window still there that refuses it is a failure.
enum class Half { First, Second };

bool Posted(Session& session, HWND window, UINT message, WPARAM wParam, LPARAM lParam, Half half = Half::First) {
  if (PostMessageW(window, message, wParam, lParam)) return true;
  if (half == Half::Second && !IsWindow(window)) return true;
  session.Fail("the program's queue did not take the input");
  return false;
}

// Sets or clears the Shift bits in the keyboard state that the program's
// thread shares with the driver's while their input is attached.
bool SetShift(DWORD programThread, bool down) {
  DWORD own = GetCurrentThreadId();
  if (!AttachThreadInput(own, programThread, TRUE)) return false;
  BYTE keys[256];
  bool done = GetKeyboardState(keys) != FALSE;
  const BYTE state = down ? 0x80 : 0x00;
  keys[VK_SHIFT] = keys[VK_LSHIFT] = state;
  done = done && SetKeyboardState(keys);
  if (!down) AttachThreadInput(own, programThread, FALSE);
  return done;
}
}  // namespace

bool RunKey(Session& session, const std::string& argument) {
  int id = 0;
  std::string name;
  HWND target = ControlAndRest(session, argument, id, name, true);
  if (!target) return false;
  UINT code = KeyCode(name);
  if (!code) {
    session.Fail("no key named \"" + name + "\"");
    return false;
  }
  session.transcript.Write(JsonLine("key").number("id", id).text("key", name));
  return Posted(session, target, WM_KEYDOWN, code, KeyBits(code)) &&
         Posted(session, target, WM_KEYUP, code, KeyBits(code) | kKeyUpBits, Half::Second);
}

bool RunMouseClick(Session& session, const std::string& argument) {
  int id = 0;
  HWND control = FindControl(session, argument, id);
  if (!control) return false;
  RECT area;
  GetClientRect(control, &area);
  LPARAM centre = MAKELPARAM(area.right / 2, area.bottom / 2);
  session.transcript.Write(JsonLine("mouse-click").number("id", id));
  return Posted(session, control, WM_LBUTTONDOWN, MK_LBUTTON, centre) &&
         Posted(session, control, WM_LBUTTONUP, 0, centre, Half::Second);
}

bool RunPostClick(Session& session, const std::string& argument) {
  int id = 0;
  HWND control = FindClickableControl(session, argument, id);
  if (!control) return false;
  return Posted(session, control, BM_CLICK, 0, 0);
}

bool RunShift(Session& session, const std::string& argument) {
  if (argument != "down" && argument != "up") {
    session.Fail("shift needs down or up");
    return false;
  }
  if (!session.window) {
    session.Fail("no window seen yet");
    return false;
  }
  DWORD thread = GetWindowThreadProcessId(session.window, nullptr);
  if (!SetShift(thread, argument == "down")) {
    session.Fail("cannot set the program's keyboard state");
    return false;
  }
  session.transcript.Write(JsonLine("shift").flag("down", argument == "down"));
  return true;
}
