// The visible top-level windows of one process, found with EnumWindows and
// GetWindowThreadProcessId, and the test whether one of them is a message
// box (a dialog of class #32770 with the box's text static).
#pragma once
#include <windows.h>
#include <vector>

// Control id of a message box's text static.
constexpr int kMessageBoxTextId = 0xFFFF;

std::vector<HWND> VisibleTopWindows(DWORD processId);
bool IsMessageBox(HWND window);
std::vector<HWND> ChildWindows(HWND parent);  // direct children, in z-order
