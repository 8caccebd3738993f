// Reading a message box of the program under test (see message_box.h).
// The icon is read last and retried for a short while: a box can be
// visible a moment before its icon has been painted.
#include "icon_kind.h"
#include "message_box.h"
#include "top_windows.h"
#include "window_text.h"
#include <algorithm>

namespace {
// Reading stops after 40 attempts with 39 sleeps of 50 ms between them, so an icon that stays
// unknown costs about 1.95 seconds plus the reads themselves.
constexpr int kIconReadAttempts = 40;
constexpr DWORD kIconRetryMs = 50;

bool IsIconStatic(HWND child) {
  return ClassName(child) == "Static" &&
         (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

bool IsDefaultButton(HWND button) {
  return (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// Only "unknown" is retried. A null handle gives "none" on the first read, so a box without an
// icon costs no waiting.
std::string ReadIcon(HWND iconStatic) {
  std::string kind = IconKind(iconStatic);
  for (int attempt = 1; kind == "unknown" && attempt < kIconReadAttempts; ++attempt) {
    Sleep(kIconRetryMs);
    kind = IconKind(iconStatic);
  }
  return kind;
}

// Labels and handles are appended in pairs, so one index serves both lists; FindButton relies on
// this.
void ReadButtons(HWND box, MessageBoxView& view) {
  std::vector<HWND> buttons;
  for (HWND child : ChildWindows(box))
    if (ClassName(child) == "Button" && IsWindowVisible(child)) buttons.push_back(child);
  // The order of child windows need not be their order on the screen, so the left edges decide.
  std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  for (HWND button : buttons) {
    std::string label = WithoutMnemonics(WindowText(button));
    view.buttons.push_back(label);
    view.buttonWindows.push_back(button);
    if (IsDefaultButton(button)) view.defaultButton = label;
  }
}

}  // namespace

MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView view;
  view.window = box;
  view.caption = WindowText(box);
  view.text = WindowText(GetDlgItem(box, kMessageBoxTextId));
  ReadButtons(box, view);
  // Stays null when no child has the icon style, which ReadIcon turns into "none".
  HWND iconStatic = nullptr;
  for (HWND child : ChildWindows(box))
    if (IsIconStatic(child)) iconStatic = child;
  view.icon = ReadIcon(iconStatic);
  return view;
}

// The label must match exactly and be given without '&'. Among equal labels the leftmost button
// wins; null means no match.
HWND FindButton(const MessageBoxView& view, const std::string& label) {
  for (size_t i = 0; i < view.buttons.size(); ++i)
    if (view.buttons[i] == label) return view.buttonWindows[i];
  return nullptr;
}
