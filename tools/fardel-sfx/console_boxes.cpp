// Message boxes on the console (see console_boxes.h). Texts name paths
// with the program's "\" separators; they are printed in the host's "/"
// form. A text's own line breaks are found by matching it against the
// program's numbered messages, each conversion (%s, %d, ...) standing for
// any run of characters: the breaks of the wording that matches are the
// message's, every other byte is escaped.
#include "tools/fardel-sfx/console_boxes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/printable_text.h"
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

// The conversion at format (its '%'), as FormatText takes them: flags and
// width digits, an optional 'l', then the conversion's letter. Gives
// where the conversion ends.
const char* ConversionEnd(const char* format) {
  const char* at = format + 1;
  while (*at >= '0' && *at <= '9') ++at;
  if (*at == 'l') ++at;
  return *at != 0 ? at + 1 : at;
}

// True when text, from text[at] on, is format with its conversions filled
// in; then breaks gets where format's own line breaks fall in text. Each
// conversion is tried at every length, shortest first.
bool MatchWording(const char* format, const std::string& text, size_t at, std::vector<size_t>* breaks) {
  for (;;) {
    if (*format == 0) return at == text.size();
    if (format[0] == '%' && format[1] != '%') {
      const char* rest = ConversionEnd(format);
      size_t kept = breaks->size();
      for (size_t end = at; end <= text.size(); ++end) {
        if (MatchWording(rest, text, end, breaks)) return true;
        breaks->resize(kept);
      }
      return false;
    }
    char literal = format[0] == '%' ? '%' : format[0];
    format += format[0] == '%' ? 2 : 1;
    if (at >= text.size() || text[at] != literal) return false;
    if (literal == '\n') breaks->push_back(at);
    ++at;
  }
}

// Where the line breaks of the message's own wording fall in text; none
// when it is no numbered message.
std::vector<size_t> WordingBreaks(const std::string& text) {
  for (int number = 0; number < MSG_MAIN_DIALOG_TEMPLATE; ++number) {
    std::vector<size_t> breaks;
    if (MatchWording(GetMessageText(number), text, 0, &breaks)) return breaks;
  }
  return {};
}

}  // namespace

int ConsoleBox(WindowHandle, const char* text, const char*, uint32_t type) {
  std::string shown = ShownProgramText(text);
  uint32_t buttons = BoxButtons(type);
  if (buttons == MB_YESNOCANCEL_BUTTONS) return AskOverwrite(shown);
  if (buttons == MB_OK_ONLY && !IsStopBox(type)) {
    std::printf("%s\n", shown.c_str());
    return ANSWER_OK;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "fardel-sfx: %s\n", shown.c_str());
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

std::string ShownProgramText(const char* text) {
  std::string host = HostForm(text);
  if (host.find('\n') == std::string::npos) return PrintableText(host);
  std::string shown;
  size_t start = 0;
  for (size_t lineBreak : WordingBreaks(text)) {
    shown += PrintableText(host.substr(start, lineBreak - start)) + "\n";
    start = lineBreak + 1;
  }
  return shown + PrintableText(host.substr(start));
}
