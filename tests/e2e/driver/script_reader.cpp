// Splits a script file into steps (see script_reader.h).
#include "script_reader.h"
#include "window_text.h"
#include <cstdio>

namespace {
// Cutting '\r' matters because the file is read in binary mode, where CRLF line ends arrive whole;
// an argument loses its trailing blanks too.
std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  return text;
}

bool ReadWhole(const std::wstring& path, std::string& text) {
  FILE* in = _wfopen(path.c_str(), L"rb");
  if (!in) return false;
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
  std::fclose(in);
  return true;
}
}  // namespace

bool ReadScript(const std::wstring& path, std::vector<ScriptStep>& steps, std::string& error) {
  std::string whole;
  if (!ReadWhole(path, whole)) {
    error = "cannot read the script " + Utf8FromWide(path);
    return false;
  }
  size_t start = 0;
  // Skipped lines are counted as well, so a step's number is its line in the file, from 1.
  for (int number = 1; start < whole.size(); ++number) {
    size_t end = whole.find('\n', start);
    if (end == std::string::npos) end = whole.size();
    std::string text = TrimEnd(whole.substr(start, end - start));
    start = end + 1;
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    size_t blank = text.find(' ', first);
    // Without a blank the count is huge and substr stops at the line's end. "  wait 12 Go" has
    // first 2 and blank 6, giving the name "wait" and the argument "12 Go".
    ScriptStep step{number, text.substr(first, blank - first), ""};
    if (blank != std::string::npos) step.argument = text.substr(blank + 1);
    steps.push_back(step);
  }
  return true;
}
