// Finding the program's windows (see top_windows.h). The box's text static
// carries the control id 0xFFFF; a dialog of the program's own never uses
// that id, so it tells the two kinds of #32770 window apart.
#include "top_windows.h"
#include "window_text.h"

namespace {
struct Search {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window)) search->found.push_back(window);
  return TRUE;
}
}  // namespace

std::vector<HWND> VisibleTopWindows(DWORD processId) {
  Search search{processId, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

bool IsMessageBox(HWND window) {
  if (ClassName(window) != "#32770") return false;
  HWND text = GetDlgItem(window, kMessageBoxTextId);
  return text && ClassName(text) == "Static";
}
