// Message boxes on the console (see console_boxes.h). Texts name paths
// with the program's "\" separators; they are printed in the host's "/"
// form.
#include "tools/fardel-sfx/console_boxes.h"

#include <cstdio>
#include <string>

#include "common/process_state.h"
#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/terminal_input.h"

namespace {

// Answers message boxes on the console, sorting them by the button and icon bits of their type. A
// yes/no/cancel box is taken as an overwrite question and goes to AskOverwrite; other boxes are
// printed and get a fixed answer. Policy and KeptFiles carry over from one box to the next until
// InstallConsoleBoxes sets them anew.
constexpr uint32_t BUTTON_MASK = 0x0F;
constexpr uint32_t ICON_MASK = 0xF0;

OverwriteAnswers Policy = OverwriteAnswers::Ask;
uint32_t KeptFiles = 0;

int Keep(const std::string& question) {
  ++KeptFiles;
  std::fprintf(stderr, "fardel-sfx: %s no\n", question.c_str());
  return ANSWER_NO;
}

// y yes, n no, A yes to all, N no to all, c cancel; the end of the input
// cancels.
int AskOverwrite(const std::string& question) {
  // Once everything is to be kept, the question is answered without reading input, and Keep still
  // counts and reports the file.
  if (Policy == OverwriteAnswers::KeepAll) return Keep(question);
  std::string reply;
  for (;;) {
    // Case matters: "n" keeps this file, "N" this and all later ones. An unknown reply, such as an
    // empty line or "a", asks again.
    if (!ReadAnswerLine(question + " [y]es, [n]o, [A]ll, [N]one, [c]ancel: ", &reply)) return ANSWER_CANCEL;
    if (reply == "y" || reply == "yes") return ANSWER_YES;
    if (reply == "n" || reply == "no") {
      ++KeptFiles;
      return ANSWER_NO;
    }
    if (reply == "A") {
      // Yes to all is recorded in OverwriteDefault; Policy stays as it was.
      OverwriteDefault = 1;
      return ANSWER_YES;
    }
    if (reply == "N") {
      Policy = OverwriteAnswers::KeepAll;
      ++KeptFiles;
      return ANSWER_NO;
    }
    if (reply == "c" || reply == "cancel") return ANSWER_CANCEL;
  }
}

}  // namespace

int ConsoleBox(WindowHandle, const char* text, const char*, uint32_t type) {
  std::string shown = HostForm(text);
  uint32_t buttons = BoxButtons(type);
  if (buttons == MB_YESNOCANCEL_BUTTONS) return AskOverwrite(shown);
  if (buttons == MB_OK_ONLY && !IsStopBox(type)) {
    std::printf("%s\n", shown.c_str());
    return ANSWER_OK;
  }
  // Buffered output goes first, so that earlier messages stay ahead of this one where both streams
  // share a terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "fardel-sfx: %s\n", shown.c_str());
  // Nobody is asked here: each button set gets its declining answer, and those not listed get
  // cancel.
  if (buttons == MB_OK_ONLY) return ANSWER_OK;
  if (buttons == MB_ABORTRETRYIGNORE_BUTTONS) return ANSWER_ABORT;
  if (buttons == MB_YESNO_BUTTONS) return ANSWER_NO;
  return ANSWER_CANCEL;
}

void InstallConsoleBoxes(OverwriteAnswers answers) {
  Policy = answers;
  KeptFiles = 0;
  PosixSetMessageBoxHandler(ConsoleBox);
}

uint32_t KeptFileCount() { return KeptFiles; }

uint32_t BoxButtons(uint32_t type) { return type & BUTTON_MASK; }

bool IsStopBox(uint32_t type) { return (type & ICON_MASK) == MB_STOP_ICON; }

// Replaces every backslash, not just those in paths; text must not be null.
std::string HostForm(const char* text) {
  std::string shown = text;
  for (char& c : shown) {
    if (c == '\\') c = '/';
  }
  return shown;
}
