// Reading a driver script: UTF-8 text, one command per line, the name up
// to the first blank and the rest of the line as its argument. Blank
// lines and lines starting with '#' are skipped. The script's path is
// UTF-16, as the command line gave it.
#pragma once
#include <string>
#include <vector>

struct ScriptStep {
  int line;
  std::string name;
  std::string argument;
};

bool ReadScript(const std::wstring& path, std::vector<ScriptStep>& steps, std::string& error);
