// "fardel-sfx build": makes a self-extractor from the stub image, the
// settings given as options, and files and folders or a ZIP file.
#pragma once

#include <string>
#include <vector>

// Runs the command on the words after "build"; returns the exit code
// (refusals end the process through Refuse).
int RunBuildCommand(const std::vector<std::string>& args);
