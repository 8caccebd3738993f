// Commands about the screen as a whole: a PNG picture of the whole
// virtual screen, for the record or to check what a control drew. The
// picture is taken once the program has drawn everything it was asked to:
// none of its windows has a part left to paint, and two pictures taken one
// after the other are the same.
#include "commands.h"
#include "png_writer.h"
#include "top_windows.h"
#include "window_text.h"

namespace {
constexpr DWORD kSettlePollMs = 50;

bool HasPaintPending(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return true;
  for (HWND child : ChildWindows(window))
    if (IsWindowVisible(child) && HasPaintPending(child)) return true;
  return false;
}

bool ProgramPaintPending(Session& session) {
  if (!session.process.Started()) return false;
  for (HWND window : VisibleTopWindows(session.process.Id()))
    if (HasPaintPending(window)) return true;
  return false;
}

// The screen once it has stopped changing; false when it still changes
// at the end of the wait limit (the last picture is kept in `image`).
bool CaptureSettled(Session& session, const RECT& screen, Pixels& image) {
  DWORD start = GetTickCount();
  Pixels earlier;
  for (;;) {
    bool pending = ProgramPaintPending(session);
    if (!CaptureScreen(screen, image)) return false;
    if (!pending && image.bgrx == earlier.bgrx) return true;
    if (GetTickCount() - start >= session.waitMs) return false;
    earlier = image;
    Sleep(kSettlePollMs);
  }
}
}  // namespace

bool RunScreenshot(Session& session, const std::string& path) {
  RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  Pixels image;
  if (path.empty() || !CaptureSettled(session, screen, image) ||
      !WritePng(image, WideFromUtf8(path))) {
    session.Fail("cannot write a settled screenshot \"" + path + "\"");
    return false;
  }
  session.transcript.Write(JsonLine("screenshot")
                               .number("width", image.width)
                               .number("height", image.height));
  return true;
}
