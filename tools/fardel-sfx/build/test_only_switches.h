// The build's test-only switches: they make the files that test the
// program itself (one never finished, one without an integrity check, a
// file marked spanned without its set), never a file to ship. The help
// lists them apart from the user's options, and a build that uses one
// says on stderr what the file will do when run, in the words info
// gives its start-up verdict (read/startup_verdict.h).
#pragma once

#include <string>
#include <vector>

#include "tools/fardel-sfx/read/startup_verdict.h"
#include "tools/fardel-sfx/shared/command_line.h"

struct TestOnlySwitch {
  const char* name;
  const char* help;
  StartupVerdict verdict;   // what a file built with it does when run
  std::string effect;       // why, naming the switch; empty when it changes nothing by itself
};

// The switches, in the order the help lists them.
const std::vector<TestOnlySwitch>& TestOnlySwitches();

// The switches as options of the command line.
std::vector<OptionDefinition> TestOnlyOptionDefinitions();

// The switch named name, or null.
const TestOnlySwitch* FindTestOnlySwitch(const std::string& name);

// The verdict on a file built with the switches given: the worst of
// theirs, Passes for none.
StartupVerdict VerdictOfSwitches(const std::vector<const TestOnlySwitch*>& given);

// One warning on stderr for each switch given that changes what the file
// does: "fardel-sfx: warning: OUT: would not run as is: EFFECT". shownOutput
// is the output as the summary names it.
void WarnOfTestOnlySwitches(const std::string& shownOutput, const std::vector<const TestOnlySwitch*>& given);
