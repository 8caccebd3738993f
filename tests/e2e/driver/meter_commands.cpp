// The meter command: what a progress control of the program shows, asked
// for with its own messages (range 0x401, position 0x403), with its
// visibility and its client area in screen coordinates, so that a picture
// of the screen can be checked against it.
//   meter ID  ->  {"event":"meter","id":..,"range":..,"position":..,
//                  "visible":..,"left":..,"top":..,"width":..,"height":..}
#include "commands.h"
#include "control_lookup.h"

namespace {
constexpr UINT kGetRange = WM_USER + 1;
constexpr UINT kGetPosition = WM_USER + 3;
constexpr UINT kMeterTimeoutMs = 5000;

bool Ask(HWND meter, UINT message, long long& value) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(meter, message, 0, 0, SMTO_ABORTIFHUNG, kMeterTimeoutMs, &answer))
    return false;
  value = static_cast<long long>(answer);
  return true;
}
}  // namespace

bool RunMeter(Session& session, const std::string& argument) {
  int id = 0;
  HWND meter = FindControl(session, argument, id);
  if (!meter) return false;
  long long range = 0, position = 0;
  if (!Ask(meter, kGetRange, range) || !Ask(meter, kGetPosition, position)) {
    session.Fail("control " + argument + " did not answer the meter messages");
    return false;
  }
  RECT client;
  GetClientRect(meter, &client);
  POINT origin = {0, 0};
  ClientToScreen(meter, &origin);
  session.transcript.Write(JsonLine("meter")
                               .number("id", id)
                               .number("range", range)
                               .number("position", position)
                               .flag("visible", IsWindowVisible(meter) != FALSE)
                               .number("left", origin.x)
                               .number("top", origin.y)
                               .number("width", client.right)
                               .number("height", client.bottom));
  return true;
}
