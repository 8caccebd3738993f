// The self-extractor's message boxes on the console: stop boxes and notes
// are printed, the overwrite question is asked at the terminal (or
// answered No throughout), and the questions that only a Windows run can
// raise (disk prompts, the abort question) are declined.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/platform.h"

enum class OverwriteAnswers {
  Ask,      // ask at the terminal for each existing file
  KeepAll,  // answer No to every question
};

// Installs the handler for the next run.
void InstallConsoleBoxes(OverwriteAnswers answers);

// That handler, for the handlers that answer some boxes themselves and
// leave the rest to the console.
int ConsoleBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);

// Existing files left alone by a No so far.
uint32_t KeptFileCount();

// The buttons of a box type (MB_OKCANCEL_BUTTONS, ...), and whether it is
// a stop box (the program's failures).
uint32_t BoxButtons(uint32_t type);
bool IsStopBox(uint32_t type);

// A text of the program with its "\" path separators shown as "/".
std::string HostForm(const char* text);

// A text of the program as the console shows it: in HostForm, with what
// it holds from outside (names, paths) escaped by PrintableText
// (printable_text.h). Only the line breaks of the message's own wording
// are kept; one inside a name is escaped with the rest.
std::string ShownProgramText(const char* text);
