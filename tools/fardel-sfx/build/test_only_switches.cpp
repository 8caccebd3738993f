// The test-only switches of the build (see test_only_switches.h). The
// header fields they leave at 0 and the start-up steps that skip or stop
// on them are those of startup/envelope_rules.h.
#include "tools/fardel-sfx/build/test_only_switches.h"

#include <cstdio>


// Holds one table of switches, each with its help, its verdict and the reason for that verdict,
// and answers the build's questions from it. The option definitions and the lookup by name both
// read this table, so a new entry reaches the command line without further code. The build passes
// the entries it was given to the last two functions, which work out one verdict for the file and
// print the warnings.
const std::vector<TestOnlySwitch>& TestOnlySwitches() {
  // Built on the first call and constant afterwards, so the pointers FindTestOnlySwitch gives out
  // stay valid.
  static const std::vector<TestOnlySwitch> switches = {
      {"--incomplete", "leave CompleteMark 0, as an unfinished stub: the file would not run as is",
       StartupVerdict::WouldNotRunAsIs,
       "--incomplete leaves CompleteMark 0, so the program stops at start-up as an incomplete self-extractor"},
      {"--spanned-alone", "mark one file spanned, without a set: the file asks for disk 1 and would not run as is",
       StartupVerdict::WouldNotRunAsIs,
       "--spanned-alone marks one file spanned, so " + LoneVolumeRun()},
      {"--no-crc", "write EnvelopeCrc 0: the file runs without its integrity check", StartupVerdict::RunsUnchecked,
       "--no-crc writes EnvelopeCrc 0, so a change to the stub or the trailer goes unnoticed"},
      {"--no-end-check", "write EndRecordOffset 0: the file runs without its end record check",
       StartupVerdict::RunsUnchecked,
       "--no-end-check writes EndRecordOffset 0, so a file cut short is noticed only when its unpacking reaches the "
       "cut"},
      {"--spanned", "the spanned flag alone: --volumes sets it by itself; without --volumes, see --spanned-alone",
       StartupVerdict::Passes, ""},
  };
  return switches;
}

std::vector<OptionDefinition> TestOnlyOptionDefinitions() {
  std::vector<OptionDefinition> definitions;
  for (const TestOnlySwitch& entry : TestOnlySwitches()) definitions.push_back({entry.name, nullptr, nullptr, entry.help});
  return definitions;
}

const TestOnlySwitch* FindTestOnlySwitch(const std::string& name) {
  for (const TestOnlySwitch& entry : TestOnlySwitches()) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

StartupVerdict VerdictOfSwitches(const std::vector<const TestOnlySwitch*>& given) {
  StartupVerdict worst = StartupVerdict::Passes;
  for (const TestOnlySwitch* entry : given) {
    // Relies on StartupVerdict listing its values from mildest to worst: --no-crc with
    // --incomplete gives WouldNotRunAsIs in either order.
    if (entry->verdict > worst) worst = entry->verdict;
  }
  return worst;
}

void WarnOfTestOnlySwitches(const std::string& shownOutput, const std::vector<const TestOnlySwitch*>& given) {
  // Empties stdout's buffer first, so that earlier output comes before the warnings when both
  // streams go to one place.
  std::fflush(stdout);
  for (const TestOnlySwitch* entry : given) {
    // --spanned has an empty effect and so stays silent.
    if (entry->effect.empty()) continue;
    std::fprintf(stderr, "fardel-sfx: warning: %s: %s: %s\n", shownOutput.c_str(), StartupVerdictText(entry->verdict),
                 entry->effect.c_str());
  }
}
