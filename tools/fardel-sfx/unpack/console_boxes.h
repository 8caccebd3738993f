// The self-extractor's message boxes on the console: stop boxes and notes
// are printed, the overwrite question is asked at the terminal (or
// answered No throughout), and the questions that only a Windows run can
// raise (disk prompts, the abort question) are declined.
#pragma once

#include <stdint.h>

#include <string>

#include "common/recovery.h"
#include "platform/platform.h"

enum class OverwriteAnswers {
  Ask,      // ask at the terminal for each existing file
  KeepAll,  // answer No to every question
};

// A box of the program as the tool keeps it: its text and kind as the box
// handler gets them, and the core's record of its message (number,
// arguments, the breaks of its wording; MessageOfShownBox). The texts among
// the arguments are the program's and valid only while the box is shown.
struct ProgramBox {
  std::string text;
  uint32_t type;
  ShownMessage message;
};
// The box being shown, inside a box handler.
ProgramBox ShownBox(const char* text, uint32_t type);

// Installs the handler for the next run.
void InstallConsoleBoxes(OverwriteAnswers answers);

// That handler, for the handlers that answer some boxes themselves and
// leave the rest to the console. Only the overwrite question (message 15
// with Yes, No and Cancel) is asked.
int ConsoleBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);

// Existing files left alone by a No so far.
uint32_t KeptFileCount();

// The buttons of a box type (MB_OKCANCEL_BUTTONS, ...), and whether it is
// a stop box (the program's failures).
uint32_t BoxButtons(uint32_t type);
bool IsStopBox(uint32_t type);

// A text of the program with its "\" path separators shown as "/".
std::string HostForm(const char* text);

// A box's text as the console shows it: in HostForm, with what it holds
// from outside (names, paths) escaped by PrintableText (printable_text.h).
// Only the line breaks of the message's own wording are kept, where the
// core's record puts them; one inside a name is escaped with the rest.
std::string ShownProgramText(const ProgramBox& box);
// A text of the program with no message behind it (a status line): in
// HostForm, every line break escaped.
std::string ShownProgramText(const char* text);
