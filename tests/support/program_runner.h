// The tests' one way to run another program: no shell in between, the
// program's standard output and error captured, its exit code returned.
// Used for the built fardel-sfx (builder_support.h) and for the black-box
// archivers that make fixtures.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
  int exitCode;   // -1 when the program could not be started or did not exit
  std::string out;
  std::string err;
};

// Runs program (a path, or a name looked up on PATH) with args.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args);
// The same, with folder as the program's working folder.
ToolRun RunProgramIn(const std::string& folder, const std::string& program, const std::vector<std::string>& args);
// True when program runs with args and exits with 0: whether a peer is installed.
bool ProgramAvailable(const std::string& program, const std::vector<std::string>& args);

// Starts program with args and does not wait for it; its standard output
// and error go to files nobody reads. Gives its process id, or -1.
int StartProgramQuietly(const std::string& program, const std::vector<std::string>& args);
// Waits for a process so started to end; gives its wait status.
int WaitForProcess(int child);
