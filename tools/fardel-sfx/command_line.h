// Reading a subcommand's arguments against its table of options.
//
// Options are "--name", "--name VALUE" or "--name=VALUE" (and a one-letter
// short form where the table gives one, "-o VALUE"); they may come before,
// between or after the operands, and "--" ends them. Unknown options and
// missing values are refused with EXIT_USAGE.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

struct OptionDefinition {
  const char* name;       // "--level"
  const char* shortName;  // "-o", or null
  const char* valueName;  // "N" for an option with a value, null for a switch
  const char* help;       // one line
};

struct ParsedOption {
  const OptionDefinition* definition;
  std::string value;      // empty for a switch
};

struct ParsedCommandLine {
  std::vector<ParsedOption> options;   // in command-line order
  std::vector<std::string> operands;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionDefinition>& definitions);

// Prints one line per option: "  --name VALUE  help".
void PrintOptionHelp(std::FILE* stream, const std::vector<OptionDefinition>& definitions);

// value as a whole number from low to high, or a refusal naming option.
int ParseIntegerOption(const std::string& option, const std::string& value, int low, int high);

// value as a byte count: a whole number, optionally followed by k (1024)
// or M (1024 * 1024); from 1 to high, or a refusal naming option.
uint64_t ParseSizeOption(const std::string& option, const std::string& value, uint64_t high);
