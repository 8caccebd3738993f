// What a message box shows: caption, text, icon kind, the buttons from
// left to right (labels without their '&' marks) and the default button.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct MessageBoxView {
  HWND window = nullptr;
  std::string caption;
  std::string text;
  std::string icon;
  std::vector<std::string> buttons;
  std::vector<HWND> buttonWindows;  // same order as buttons
  std::string defaultButton;        // empty when none is marked
};

MessageBoxView ReadMessageBox(HWND box);
HWND FindButton(const MessageBoxView& view, const std::string& label);
