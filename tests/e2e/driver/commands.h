// The driver's command language: one command per script line, a name and
// the rest of the line as its argument. Each command does one step with
// the program under test and writes what it saw to the transcript; it
// returns false when the program did not do what the script expected.
// New abilities are new rows in the table of commands.cpp.
#pragma once
#include "session.h"
#include <cstdio>
#include <string>

using CommandHandler = bool (*)(Session& session, const std::string& argument);

struct Command {
  const char* name;
  CommandHandler run;
  const char* usage;
};

const Command* FindCommand(const std::string& name);
void PrintCommands(std::FILE* out);

// Handlers, by the file that holds them.
// process_commands.cpp
bool RunTimeout(Session& session, const std::string& argument);
bool RunFolder(Session& session, const std::string& argument);
bool RunStart(Session& session, const std::string& argument);
bool RunExpectExit(Session& session, const std::string& argument);
// box_commands.cpp
bool RunExpectBox(Session& session, const std::string& argument);
bool RunPress(Session& session, const std::string& argument);
// dialog_commands.cpp
bool RunExpectWindow(Session& session, const std::string& argument);
bool RunTitle(Session& session, const std::string& argument);
bool RunRead(Session& session, const std::string& argument);
bool RunClick(Session& session, const std::string& argument);
bool RunType(Session& session, const std::string& argument);
// screen_commands.cpp
bool RunScreenshot(Session& session, const std::string& argument);
