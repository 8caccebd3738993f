// Terminal prompts and replies, echoed or hidden (see terminal_input.h).
#include "tools/fardel-sfx/shared/terminal_input.h"

#include <termios.h>
#include <unistd.h>

namespace {

void ShowPrompt(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

// One byte at a time, so that nothing after the line is taken from a
// shared standard input.
bool ReadLine(std::string* line) {
  line->clear();
  for (;;) {
    char c;
    if (read(STDIN_FILENO, &c, 1) <= 0) return !line->empty();
    if (c == '\n') break;
    line->push_back(c);
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace

bool ReadAnswerLine(const std::string& prompt, std::string* line) {
  ShowPrompt(prompt);
  if (ReadLine(line)) return true;
  ShowPrompt("\n");   // the input ended without a line break
  return false;
}

bool ReadHiddenLine(const std::string& prompt, std::string* line) {
  ShowPrompt(prompt);
  struct termios saved;
  bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    struct termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  bool read = ReadLine(line);
  if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  ShowPrompt("\n");   // the typed line break was not echoed
  return read;
}
