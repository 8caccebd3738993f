// The calls on dialog controls that the dialogs make from many places.
// Each is a single jump to the system's routine: a call to it is a plain
// near call, where a call straight through the import slot would carry the
// slot's absolute address and a base relocation for it at every site.
#include "platform/win32/wide_text.h"
#include "ui/ui_state.h"

#define ITEM_CALL __attribute__((noinline, optimize("optimize-sibling-calls"))) WINAPI

BOOL ITEM_CALL SetItemText(HWND dialog, int item, const char* text) {
  return SetDlgItemTextW(dialog, item, ToWideFirst(text));
}

// The control's text in UTF-8: as many units as always fit capacity bytes.
void GetItemText(HWND dialog, int item, char* text, uint32_t capacity) {
  GetDlgItemTextW(dialog, item, WideSecond, static_cast<int>(UnitsFor(capacity)));
  FromWideSecond(text, capacity);
}

HWND ITEM_CALL GetItem(HWND dialog, int item) { return GetDlgItem(dialog, item); }

LRESULT ITEM_CALL SendItemMessage(HWND dialog, int item, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageA(dialog, item, message, wParam, lParam);
}
