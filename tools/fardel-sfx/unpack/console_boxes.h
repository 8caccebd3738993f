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

// Installs the handler for the next run. subject is the file the run is
// about, as the user named it, which the program's messages of more than
// one line are reported with (ProgramStopLine); keptNamed false keeps
// quiet about the files a No keeps (extract -q).
void InstallConsoleBoxes(OverwriteAnswers answers, const std::string& subject = "", bool keptNamed = true);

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
// The same on one line: the breaks of the wording become blanks.
std::string ShownProgramLine(const ProgramBox& box);

// A box as the tool reports it on stderr, "fardel-sfx: " and the text: a
// text of one line as the program words it ("Can't create output file:
// NAME"); one of more lines, which name no file of their own ("The disk in
// the drive appears to be\nmissing..."), on one line after the file it is
// about, "fardel-sfx: FILE: reason", as the tool's messages about a file
// read. Without subject the installed one (InstallConsoleBoxes).
std::string ProgramStopLine(const ProgramBox& box);
std::string ProgramStopLine(const ProgramBox& box, const std::string& subject);
// A text of the program with no box behind it (an entry of its message
// table) in that form: each line break a blank.
std::string ProgramStopLine(const char* text, const std::string& subject);
