// The state one script run shares between its commands: the transcript,
// the program under test, where, with what environment and how long to wait, the window the last
// command was looking at, and the windows already reported, which later
// waits pass over.
#pragma once
#include "environment_block.h"
#include "message_box.h"
#include "target_process.h"
#include "transcript.h"
#include <set>
#include <string>

constexpr DWORD kDefaultWaitMs = 10000;

struct Session {
  Transcript transcript;
  TargetProcess process;
  std::string folder;                // working folder for start; empty: the driver's
  EnvironmentBlock environment;      // variables for start: the driver's with changes
  DWORD waitMs = kDefaultWaitMs;     // limit of every wait
  MessageBoxView box;                // the box seen last
  HWND window = nullptr;             // the window (not a box) seen last
  std::set<HWND> reported;           // windows already in the transcript
  void Fail(const std::string& message);  // writes an error event
};
