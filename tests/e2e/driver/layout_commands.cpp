// The layout command: where the window seen last and each of its controls
// lie on the screen, and how much room each control's text needs in the
// window's font at the screen's DPI, so that a case can check that
// nothing is clipped at any DPI setting (every control inside the client
// area, every text within its control) and find the controls in a
// picture of the screen. The driver is DPI aware (driver_main.cpp): the
// places are physical pixels, as the picture has them.
//   layout POINTS FACE  the window seen last; its template's font
//   layout box          the box seen last; the system's message font
// Writes one line for the window, then one per control in z-order:
//   {"event":"layout","dpi":..,"left":..,"top":..,"width":..,"height":..,
//    "outer-left":..,"outer-top":..,"outer-width":..,"outer-height":..}
//   {"event":"placed","id":..,"class":..,"text":..,"visible":..,"left":..,
//    "top":..,"width":..,"height":..,"text-width":..,"text-height":..}
// The window's numbers are its client area (outer: with its frame and
// caption), a control's its whole window;
// a text's room is DrawText's for the control's width (statics wrap, other
// controls take one line), 0 for no text.
#include "commands.h"
#include "top_windows.h"
#include "window_text.h"
#include <cstdlib>

namespace {
constexpr int kPointsPerInch = 72;

HFONT FontFor(const std::string& argument, int dpi) {
  if (argument == "box") {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  char* end = nullptr;
  long points = std::strtol(argument.c_str(), &end, 10);
  if (points <= 0 || *end != ' ') return nullptr;
  std::wstring face = WideFromUtf8(end + 1);
  return CreateFontW(-MulDiv(points, dpi, kPointsPerInch), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_DONTCARE,
                     face.c_str());
}

SIZE TextRoom(HDC dc, HWND control, const std::string& className, int width) {
  SIZE room = {0, 0};
  std::wstring text = WideFromUtf8(WindowText(control));
  if (text.empty()) return room;
  LONG style = GetWindowLongW(control, GWL_STYLE);
  UINT format = DT_CALCRECT | DT_EXPANDTABS;
  if (className == "Static") {
    format |= DT_WORDBREAK;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  } else {
    format |= DT_SINGLELINE;
  }
  RECT rect = {0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  room.cx = rect.right;
  room.cy = rect.bottom;
  return room;
}
}  // namespace

bool RunLayout(Session& session, const std::string& argument) {
  HWND window = argument == "box" ? session.box.window : session.window;
  if (!window || !IsWindow(window)) {
    session.Fail("layout: no " + std::string(argument == "box" ? "box" : "window") + " seen last");
    return false;
  }
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  HFONT font = FontFor(argument, dpi);
  if (!font) {
    ReleaseDC(nullptr, screen);
    session.Fail("layout: give POINTS FACE or box, not \"" + argument + "\"");
    return false;
  }
  HGDIOBJ previous = SelectObject(screen, font);
  RECT client;
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  RECT outer;
  GetWindowRect(window, &outer);
  session.transcript.Write(JsonLine("layout")
                               .number("dpi", dpi)
                               .number("left", origin.x)
                               .number("top", origin.y)
                               .number("width", client.right)
                               .number("height", client.bottom)
                               .number("outer-left", outer.left)
                               .number("outer-top", outer.top)
                               .number("outer-width", outer.right - outer.left)
                               .number("outer-height", outer.bottom - outer.top));
  for (HWND control : ChildWindows(window)) {
    RECT place;
    GetWindowRect(control, &place);
    std::string className = ClassName(control);
    SIZE room = TextRoom(screen, control, className, place.right - place.left);
    session.transcript.Write(JsonLine("placed")
                                 .number("id", GetDlgCtrlID(control))
                                 .text("class", className)
                                 .text("text", WindowText(control))
                                 .flag("visible", IsWindowVisible(control) != FALSE)
                                 .number("left", place.left)
                                 .number("top", place.top)
                                 .number("width", place.right - place.left)
                                 .number("height", place.bottom - place.top)
                                 .number("text-width", room.cx)
                                 .number("text-height", room.cy));
  }
  SelectObject(screen, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  return true;
}
