// Answers and passwords typed at the terminal, or piped in: replies are
// read from standard input and prompts go to standard error, so that they
// show even with standard output redirected.
#pragma once

#include <string>

// Shows prompt and reads one line without its line break; false at the end
// of the input.
bool ReadAnswerLine(const std::string& prompt, std::string* line);

// The same with the typed characters not echoed.
bool ReadHiddenLine(const std::string& prompt, std::string* line);
