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
bool RunExpectExitWithoutBox(Session& session, const std::string& argument);
bool RunEnvironment(Session& session, const std::string& argument);
bool RunUnsetEnvironment(Session& session, const std::string& argument);
// box_commands.cpp
bool RunExpectBox(Session& session, const std::string& argument);
bool RunPress(Session& session, const std::string& argument);
// dialog_commands.cpp
bool RunExpectWindow(Session& session, const std::string& argument);
bool RunTitle(Session& session, const std::string& argument);
bool RunRead(Session& session, const std::string& argument);
bool RunClick(Session& session, const std::string& argument);
bool RunType(Session& session, const std::string& argument);
bool RunDefault(Session& session, const std::string& argument);
bool RunSelect(Session& session, const std::string& argument);
// input_commands.cpp
bool RunKey(Session& session, const std::string& argument);
bool RunMouseClick(Session& session, const std::string& argument);
bool RunPostClick(Session& session, const std::string& argument);
bool RunShift(Session& session, const std::string& argument);
// watch_commands.cpp
bool RunWaitText(Session& session, const std::string& argument);
bool RunWaitVisible(Session& session, const std::string& argument);
bool RunWaitHidden(Session& session, const std::string& argument);
// meter_commands.cpp
bool RunMeter(Session& session, const std::string& argument);
// layout_commands.cpp
bool RunLayout(Session& session, const std::string& argument);
// disk_commands.cpp
bool RunEjectDisk(Session& session, const std::string& argument);
bool RunInsertDisk(Session& session, const std::string& argument);
// screen_commands.cpp
bool RunScreenshot(Session& session, const std::string& argument);
