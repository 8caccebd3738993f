// The table of script commands (see commands.h).
#include "commands.h"

namespace {
const Command kCommands[] = {
    {"timeout", RunTimeout, "timeout MILLISECONDS  - limit of every later wait"},
    {"cwd", RunFolder, "cwd FOLDER  - working folder of the program started next"},
    {"start", RunStart, "start COMMAND-LINE  - start the program under test"},
    {"expect-box", RunExpectBox, "expect-box  - wait for a message box and record it"},
    {"press", RunPress, "press LABEL  - press a button of the box seen last"},
    {"expect-exit", RunExpectExit, "expect-exit  - wait for the program to end"},
    {"expect-window", RunExpectWindow, "expect-window  - wait for a new window (not a box)"},
    {"title", RunTitle, "title  - record the title of the window seen last"},
    {"read", RunRead, "read ID  - record a control's class, text and states"},
    {"click", RunClick, "click ID  - click a visible, enabled control"},
    {"type", RunType, "type ID TEXT  - replace the text of an edit box"},
    {"screenshot", RunScreenshot, "screenshot FILE  - save the whole screen as a PNG file"},
};
}  // namespace

const Command* FindCommand(const std::string& name) {
  for (const auto& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

void PrintCommands(std::FILE* out) {
  for (const auto& command : kCommands) std::fprintf(out, "  %s\n", command.usage);
}
