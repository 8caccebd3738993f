// Commands about the screen as a whole: a PNG picture of the whole
// virtual screen, for the record or to look at after a failure.
#include "commands.h"
#include "png_writer.h"
#include "window_text.h"

bool RunScreenshot(Session& session, const std::string& path) {
  RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  Pixels image;
  if (path.empty() || !CaptureScreen(screen, image) || !WritePng(image, WideFromUtf8(path))) {
    session.Fail("cannot write the screenshot \"" + path + "\"");
    return false;
  }
  session.transcript.Write(JsonLine("screenshot")
                               .number("width", image.width)
                               .number("height", image.height));
  return true;
}
