// What one control of a window of the program under test shows: its
// class, text, and states (visible, enabled, checked, default button),
// and its record in the transcript.
#pragma once
#include "session.h"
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
// Writes the control event of a view to the transcript.
void RecordControl(Session& session, int id, const ControlView& view);
