// The command line of the program (see command_line.cpp).
#pragma once

// The command tail: what follows the program name (and its closing quote).
const char* SkipProgramName(const char* commandLine);
// "-info" anywhere in the tail, in exact lower case.
bool HasInfoSwitch(const char* commandTail);
// The switches and the target folder after AUTO, into AutoMode and
// UnzipFolder.
void ParseCommandLine(char* commandTail);
