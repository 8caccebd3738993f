// Win32 message boxes, the message pump of the cancellation check with the
// tick count that paces it, and the dialog controls the unpacking run
// updates.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"

// Puts the window calls behind the platform's plain handle types, doing nothing for a null dialog
// or window. PlatformPeekMessage fills a record that the caller passes on to
// PlatformDispatchMessage. The box's two texts are alive at once, so each needs its own wide
// buffer.
int PlatformMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  return MessageBoxW(static_cast<HWND>(owner), ToWideFirst(text), ToWide(caption, WideSecond), type);
}

// The casts below let the system fill the caller's record directly, so a differing layout must
// stop the build.
static_assert(sizeof(PendingMessage) == sizeof(MSG) && offsetof(PendingMessage, window) == offsetof(MSG, hwnd) &&
                  offsetof(PendingMessage, message) == offsetof(MSG, message) &&
                  offsetof(PendingMessage, lParam) == offsetof(MSG, lParam),
              "a pending message is the system's record");

// Returns 0 at once on an empty queue; a message taken is removed, so it is lost unless
// dispatched.
int PlatformPeekMessage(PendingMessage* pending) {
  return PeekMessageA(reinterpret_cast<MSG*>(pending), nullptr, 0, 0, PM_REMOVE) ? 1 : 0;
}

void PlatformDispatchMessage(PendingMessage* pending) {
  MSG* message = reinterpret_cast<MSG*>(pending);
  TranslateMessage(message);
  DispatchMessageA(message);
}

// Wraps to 0 after about 49.7 days; unsigned subtraction still gives the elapsed time: 0x10 -
// 0xFFFFFFF0 = 32 ms.
uint32_t PlatformTickCount() { return GetTickCount(); }

WindowHandle PlatformParentWindow(WindowHandle window) { return GetParent(static_cast<HWND>(window)); }

uint32_t PlatformSendItemMessage(WindowHandle dialog, int item, uint32_t message, uint32_t wParam,
                                 uint32_t lParam) {
  if (dialog == nullptr) return 0;
  return static_cast<uint32_t>(SendDlgItemMessageA(static_cast<HWND>(dialog), item, message, wParam, lParam));
}

void PlatformInvalidateItem(WindowHandle dialog, int item) {
  if (dialog == nullptr) return;
  InvalidateRect(GetDlgItem(static_cast<HWND>(dialog), item), nullptr, FALSE);
}

// Paints an invalidated area immediately, without waiting for the message pump.
void PlatformUpdateWindow(WindowHandle window) {
  if (window != nullptr) UpdateWindow(static_cast<HWND>(window));
}

void PlatformSetItemText(WindowHandle dialog, int item, const char* text) {
  if (dialog != nullptr) SetDlgItemTextW(static_cast<HWND>(dialog), item, ToWideFirst(text));
}
