// The "Meter" control: the progress bar of the main dialog, drawn entirely
// by its own paint handler. The bar fills from the left; the caption
// "Unzipping NAME" is centred across the whole control and drawn twice,
// clipped to each part, so that over the filled part it shows in inverted
// colours. Range and position live in the window's four extra bytes.
#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/process_state.h"
#include "common/text.h"
#include "platform/win32/wide_text.h"
#include "ui/ui_state.h"
#include "ui/user_interface.h"

constexpr int RANGE_WORD = 0;        // offsets of the two 16-bit values in the extra bytes
constexpr int POSITION_WORD = 2;
constexpr int METER_EXTRA_BYTES = 4;
constexpr UINT MTR_READING_BIT = MTR_GETRANGE - MTR_SETRANGE;   // set in MTR_GETRANGE and MTR_GETPOS
static_assert(MTR_SETPOS - MTR_SETRANGE == POSITION_WORD && MTR_GETPOS - MTR_GETRANGE == POSITION_WORD &&
                  MTR_GETPOS - MTR_SETPOS == MTR_READING_BIT && RANGE_WORD == 0,
              "the meter's messages follow the layout of its extra bytes");
constexpr WPARAM CREATED_POSITION = 50;
constexpr int CAPTION_POINTS = 6;
constexpr int POINTS_PER_INCH = 72;
constexpr int CAPTION_TOP_DIVISOR = 4;   // the caption sits a quarter of the free height down
constexpr int METER_PARTS = 2;           // the filled part and the rest
static const char METER_CLASS[] = "Meter";
static const char METER_FONT_FACE[] = "Helv";

void RegisterMeterClass(InstanceHandle instance) {
  WNDCLASSA meterClass = {};
  meterClass.style = CS_HREDRAW | CS_VREDRAW;
  meterClass.lpfnWndProc = MeterWndProc;
  meterClass.cbWndExtra = METER_EXTRA_BYTES;
  meterClass.hInstance = static_cast<HINSTANCE>(instance);
  meterClass.hCursor = static_cast<HCURSOR>(ArrowCursor);   // the system's, loaded at start-up
  meterClass.lpszClassName = METER_CLASS;
  RegisterClassA(&meterClass);
}

HFONT SelectMeterFont(HDC dc, HFONT font, bool create) {
  if (!create) {
    HGDIOBJ made = SelectObject(dc, font);
    if (made != nullptr) DeleteObject(made);
    return nullptr;
  }
  // The paint context is one of the display: it has the display's
  // resolution, so no context of the display needs to be made for it.
  LOGFONTA description = {};
  description.lfHeight = (GetDeviceCaps(dc, LOGPIXELSY) * CAPTION_POINTS) / -POINTS_PER_INCH;
  // The face name's terminator is one of the zeros above.
  memcpy(description.lfFaceName, METER_FONT_FACE, sizeof(METER_FONT_FACE) - 1);
  HFONT made = CreateFontIndirectA(&description);
  if (made == nullptr) return nullptr;
  return static_cast<HFONT>(SelectObject(dc, made));
}

// One of the two 16-bit values, zero-extended: what MTR_GETRANGE and
// MTR_GETPOS answer, and what the paint handler reads.
static uint32_t LoadWord(HWND meter, int offset) { return static_cast<WORD>(GetWindowWord(meter, offset)); }

static void Paint(HWND meter) {
  uint32_t range = LoadWord(meter, RANGE_WORD);
  uint32_t position = LoadWord(meter, POSITION_WORD);
  if (range == 0) {
    range = 1;
    position = 0;
  }
  char caption[METER_CAPTION_SIZE];
  FormatUnzippingCaption(caption, sizeof(caption));
  int length = CodePageToWide(CP_UTF8, 0, caption, WideFirst) - 1;

  PAINTSTRUCT paint;
  HDC dc = BeginPaint(meter, &paint);
  HFONT earlierFont = SelectMeterFont(dc, nullptr, true);
  SetTextAlign(dc, TA_CENTER | TA_TOP);

  // The client rectangle, which starts at 0, 0, becomes the filled part by
  // its right edge alone.
  RECT part;
  GetClientRect(meter, &part);
  const int width = part.right;
  part.right = static_cast<int>(position) * width / static_cast<int>(range);
  SIZE letter;
  bool measured = GetTextExtentPoint32A(dc, "X", 1, &letter) != 0;
  // The width is never negative.
  int x = static_cast<int>(static_cast<uint32_t>(width) / 2);
  int y = measured ? (part.bottom - letter.cy) / CAPTION_TOP_DIVISOR : 0;

  // The filled part in the selection's colours, then the rest inverted;
  // the filled part is left out when the caption could not be measured.
  const COLORREF colours[METER_PARTS] = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
  for (int pass = 0; pass < METER_PARTS; ++pass) {
    SetBkColor(dc, colours[pass]);
    SetTextColor(dc, colours[METER_PARTS - 1 - pass]);
    if (measured || pass != 0) ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &part, WideFirst, length, nullptr);
    part.left = part.right;
    part.right = width;
  }

  SelectMeterFont(dc, earlierFont, false);
  EndPaint(meter, &paint);
}

void Repaint(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

static void StoreWord(HWND meter, int offset, WPARAM value) {
  SetWindowWord(meter, offset, static_cast<WORD>(value));
  Repaint(meter);
}

LRESULT CALLBACK MeterWndProc(HWND meter, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      StoreWord(meter, RANGE_WORD, METER_FULL_RANGE);
      StoreWord(meter, POSITION_WORD, CREATED_POSITION);
      return 0;
    case WM_PAINT:
      Paint(meter);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case MTR_SETRANGE:
    case MTR_GETRANGE:
    case MTR_SETPOS:
    case MTR_GETPOS: {
      // The four messages pair up: MTR_SETPOS and MTR_GETPOS are two above
      // their range counterparts, as POSITION_WORD is two above RANGE_WORD,
      // and each reading message is one above its setting one.
      int offset = static_cast<int>(message - MTR_SETRANGE) & POSITION_WORD;
      if (message & MTR_READING_BIT) return LoadWord(meter, offset);
      StoreWord(meter, offset, wParam);
      return 0;
    }
    default:
      return DefWindowProcA(meter, message, wParam, lParam);
  }
}
