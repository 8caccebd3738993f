// Message boxes on the console (see console_boxes.h). Texts name paths
// with the program's "\" separators; they are printed in the host's "/"
// form. Boxes are told apart by their message number and kind, and a
// text's own line breaks are those the core noted as its wording's: every
// other byte from outside is escaped.
#include "tools/fardel-sfx/unpack/console_boxes.h"

#include <cstdio>
#include <string>

#include "common/message_numbers.h"
#include "common/process_state.h"
#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/shared/terminal_input.h"

namespace {

constexpr uint32_t BUTTON_MASK = 0x0F;
constexpr uint32_t ICON_MASK = 0xF0;

OverwriteAnswers Policy = OverwriteAnswers::Ask;
uint32_t KeptFiles = 0;
std::string Subject;     // the file the run is about
bool KeptNamed = true;   // a No throughout names each file it keeps

int Keep(const std::string& question) {
  ++KeptFiles;
  if (KeptNamed) std::fprintf(stderr, "fardel-sfx: %s no\n", question.c_str());
  return ANSWER_NO;
}

// The box's text in HostForm, escaped piece by piece between the breaks
// of its wording, which are joined by lineBreak.
std::string JoinedProgramText(const ProgramBox& box, const char* lineBreak) {
  std::string host = HostForm(box.text.c_str());
  const FormatTrace& wording = box.message.format;
  std::string shown;
  size_t start = 0;
  for (uint32_t i = 0; i < wording.breakCount; ++i) {
    size_t at = wording.breaks[i];
    shown += PrintableText(host.substr(start, at - start)) + lineBreak;
    start = at + 1;
  }
  return shown + PrintableText(host.substr(start));
}

// y yes, n no, A yes to all, N no to all, c cancel; the end of the input
// cancels.
int AskOverwrite(const std::string& question) {
  if (Policy == OverwriteAnswers::KeepAll) return Keep(question);
  std::string reply;
  for (;;) {
    if (!ReadAnswerLine(question + " [y]es, [n]o, [A]ll, [N]one, [c]ancel: ", &reply)) return ANSWER_CANCEL;
    if (reply == "y" || reply == "yes") return ANSWER_YES;
    if (reply == "n" || reply == "no") {
      ++KeptFiles;
      return ANSWER_NO;
    }
    if (reply == "A") {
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

ProgramBox ShownBox(const char* text, uint32_t type) { return ProgramBox{text, type, MessageOfShownBox()}; }

int ConsoleBox(WindowHandle, const char* text, const char*, uint32_t type) {
  ProgramBox box = ShownBox(text, type);
  std::string shown = ShownProgramText(box);
  uint32_t buttons = BoxButtons(type);
  if (box.message.number == MSG_OVERWRITE_QUESTION && buttons == MB_YESNOCANCEL_BUTTONS) return AskOverwrite(shown);
  if (buttons == MB_OK_ONLY && !IsStopBox(type)) {
    std::printf("%s\n", shown.c_str());
    return ANSWER_OK;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", ProgramStopLine(box).c_str());
  if (buttons == MB_OK_ONLY) return ANSWER_OK;
  if (buttons == MB_ABORTRETRYIGNORE_BUTTONS) return ANSWER_ABORT;
  if (buttons == MB_YESNO_BUTTONS) return ANSWER_NO;
  return ANSWER_CANCEL;
}

void InstallConsoleBoxes(OverwriteAnswers answers, const std::string& subject, bool keptNamed) {
  Policy = answers;
  KeptFiles = 0;
  Subject = subject;
  KeptNamed = keptNamed;
  PosixSetMessageBoxHandler(ConsoleBox);
}

uint32_t KeptFileCount() { return KeptFiles; }

uint32_t BoxButtons(uint32_t type) { return type & BUTTON_MASK; }

bool IsStopBox(uint32_t type) { return (type & ICON_MASK) == MB_STOP_ICON; }

std::string HostForm(const char* text) {
  std::string shown = text;
  for (char& c : shown) {
    if (c == '\\') c = '/';
  }
  return shown;
}

std::string ShownProgramText(const ProgramBox& box) { return JoinedProgramText(box, "\n"); }

std::string ShownProgramLine(const ProgramBox& box) { return JoinedProgramText(box, " "); }

std::string ProgramStopLine(const ProgramBox& box) { return ProgramStopLine(box, Subject); }

std::string ProgramStopLine(const ProgramBox& box, const std::string& subject) {
  if (box.message.format.breakCount == 0 || subject.empty()) return "fardel-sfx: " + ShownProgramText(box);
  return "fardel-sfx: " + PrintableText(subject) + ": " + ShownProgramLine(box);
}

std::string ProgramStopLine(const char* text, const std::string& subject) {
  std::string line = HostForm(text);
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return "fardel-sfx: " + PrintableText(subject) + ": " + PrintableText(line);
}
