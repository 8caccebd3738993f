// What one control of a window of the program under test shows: its
// class, text, and states (visible, enabled, checked, default button).
#pragma once
#include <windows.h>
#include <string>

struct ControlView {
  int id = 0;
  std::string className;
  std::string text;
  bool visible = false;
  bool enabled = false;
  bool checked = false;     // check boxes and radio buttons
  bool isDefault = false;   // push buttons
};

ControlView ReadControl(HWND control);
