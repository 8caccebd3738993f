// Win32 message boxes, the message pump of the cancellation check, and the
// dialog controls the unpacking run updates.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/out_of_line.h"

PLATFORM_OUT_OF_LINE int PlatformMessageBox(WindowHandle owner, const char* text, const char* caption,
                                            uint32_t type) {
  return MessageBoxA(static_cast<HWND>(owner), text, caption, type);
}

int PlatformPeekMessage(PendingMessage* pending) {
  static MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return 0;
  pending->message = message.message;
  pending->window = message.hwnd;
  pending->lParam = static_cast<uint32_t>(message.lParam);
  pending->native = &message;
  return 1;
}

void PlatformDispatchMessage(PendingMessage* pending) {
  MSG* message = static_cast<MSG*>(pending->native);
  TranslateMessage(message);
  DispatchMessageA(message);
}

WindowHandle PlatformParentWindow(WindowHandle window) { return GetParent(static_cast<HWND>(window)); }

PLATFORM_OUT_OF_LINE uint32_t PlatformSendItemMessage(WindowHandle dialog, int item, uint32_t message,
                                                      uint32_t wParam, uint32_t lParam) {
  if (dialog == nullptr) return 0;
  return static_cast<uint32_t>(SendDlgItemMessageA(static_cast<HWND>(dialog), item, message, wParam, lParam));
}

void PlatformInvalidateItem(WindowHandle dialog, int item) {
  if (dialog == nullptr) return;
  InvalidateRect(GetDlgItem(static_cast<HWND>(dialog), item), nullptr, FALSE);
}

PLATFORM_OUT_OF_LINE void PlatformUpdateWindow(WindowHandle window) {
  if (window != nullptr) UpdateWindow(static_cast<HWND>(window));
}

void PlatformSetItemText(WindowHandle dialog, int item, const char* text) {
  if (dialog != nullptr) SetDlgItemTextA(static_cast<HWND>(dialog), item, text);
}
