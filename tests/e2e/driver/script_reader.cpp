// Splits a script file into steps (see script_reader.h).
#include "script_reader.h"
#include <fstream>

namespace {
std::string TrimEnd(std::string text) {
  // The file is opened in binary mode, so lines with Windows endings still carry their '\r' here.
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  return text;
}
}  // namespace

bool ReadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script " + path;
    return false;
  }
  std::string text;
  // Skipped lines are counted too, so a step's number is its place in the file, from 1.
  for (int number = 1; std::getline(in, text); ++number) {
    text = TrimEnd(text);
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    // Only a space ends the name, not a tab: "key 5 Enter" gives "key" and "5 Enter". Further
    // spaces stay in the argument.
    size_t blank = text.find(' ', first);
    ScriptStep step{number, text.substr(first, blank - first), ""};
    if (blank != std::string::npos) step.argument = text.substr(blank + 1);
    steps.push_back(step);
  }
  return true;
}
