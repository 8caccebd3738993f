// Commands about message boxes: wait for the next one and record it, and
// press one of its buttons by label. A press posts BM_CLICK to the button,
// as a mouse click would, and waits until the box has gone.
#include "commands.h"
#include "waiting.h"

bool RunExpectBox(Session& session, const std::string&) {
  Observation seen = WaitForHappening(session);
  Report(session, seen, "box");
  if (seen.what == Happening::kBox) return true;
  if (seen.what == Happening::kEnded) session.Fail("the program ended instead of showing a box");
  if (seen.what == Happening::kWindow) session.Fail("a window appeared instead of a box");
  return false;
}

bool RunPress(Session& session, const std::string& label) {
  HWND button = FindButton(session.box, label);
  if (!session.box.window || !button) {
    session.Fail("no button \"" + label + "\" in the box seen last");
    return false;
  }
  session.transcript.Write(JsonLine("press").text("button", label));
  PostMessageW(button, BM_CLICK, 0, 0);
  if (!WaitForWindowGone(session, session.box.window)) {
    session.Fail("the box stayed after \"" + label + "\" was pressed");
    return false;
  }
  session.reported.erase(session.box.window);
  session.box = MessageBoxView{};
  return true;
}
