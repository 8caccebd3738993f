// Both dialogs open centred on the screen (not on their owner), moved
// without resizing or activating.
#include "ui/ui_state.h"

void CentreOnScreen(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  int x = (GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}
