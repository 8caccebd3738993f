// The table of script commands (see commands.h).
#include "commands.h"

namespace {
// Each row gives the script word, its handler and its help line, in the field order of Command.
// Lookup compares only the first string, while the help prints only the third, so a renamed
// command has to be changed in both. A new row also needs its handler declared in commands.h, and
// its place here is its place in the printed list.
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
    {"env", RunEnvironment, "env NAME=VALUE  - set a variable for the program started next"},
    {"unset-env", RunUnsetEnvironment, "unset-env NAME  - remove a variable for the program started next"},
    {"expect-exit-no-box", RunExpectExitWithoutBox,
     "expect-exit-no-box  - wait for the end; windows may come and go, a box fails"},
    {"default", RunDefault, "default  - record the default button of the window seen last"},
    {"select", RunSelect, "select TITLE  - make the program's window with this title the one seen last"},
    {"key", RunKey, "key ID NAME  - key press at a control (0: the window): Enter, Escape, Space, Tab, A..Z, 0..9"},
    {"mouse-click", RunMouseClick, "mouse-click ID  - left mouse button at the centre of a control"},
    {"post-click", RunPostClick, "post-click ID  - click a control without waiting for its handling"},
    {"shift", RunShift, "shift down|up  - hold or release the Shift key for the program"},
    {"wait-text", RunWaitText, "wait-text ID TEXT  - wait until a control shows TEXT"},
    {"wait-visible", RunWaitVisible, "wait-visible ID  - wait until a control is visible"},
    {"wait-hidden", RunWaitHidden, "wait-hidden ID  - wait until a control is hidden"},
    {"meter", RunMeter, "meter ID  - record a meter control's range, position, visibility and place"},
    {"layout", RunLayout, "layout POINTS FACE | layout box  - record where the window and its controls lie and the room their texts need"},
    {"insert-disk", RunInsertDisk, "insert-disk A: /HOST/FOLDER  - the removable disk in A: is now that folder"},
    {"eject-disk", RunEjectDisk, "eject-disk A:  - take the disk out: the drive is gone"},
};
}  // namespace

// The result points into kCommands, so it stays valid for the whole run and the caller must not
// free it.
const Command* FindCommand(const std::string& name) {
  // The loop variable has to be a reference: with a copy, the address returned below would dangle.
  // Names must match whole and in the same case, so "expect-exit-no-box" does not stop at the
  // "expect-exit" row before it.
  for (const auto& command : kCommands)
    if (name == command.name) return &command;
  // An unknown name ends here, and so does an empty one, since no row has an empty name.
  return nullptr;
}

void PrintCommands(std::FILE* out) {
  // The usage text is passed as an argument, not as the format, so a percent sign in a row would
  // print as it stands.
  for (const auto& command : kCommands) std::fprintf(out, "  %s\n", command.usage);
}
