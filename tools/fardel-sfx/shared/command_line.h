// Reading a subcommand's arguments against its table of options, by the
// C library's getopt_long, so that the tool reads its command line as GNU
// tools do: "--name", "--name VALUE", "--name=VALUE", any unambiguous
// prefix of a long name ("--over" for "--overwrite"), one-letter forms
// bundled ("-qo OUT") and with the value attached ("-oOUT"); options may
// come before, between or after the operands, and "--" ends them. Unknown
// and ambiguous options and missing values are refused with EXIT_USAGE.
//
// A refusal of the command line ends with a pointer to the help of the
// command being run: "Try 'fardel-sfx build --help'.", or "Try
// 'fardel-sfx --help'." before a command is known.
//
// Every command takes the common options -q/--quiet, -v/--verbose,
// -h/--help and --version; its table lists them through WithCommonOptions,
// and the parser gives them back as fields rather than as options.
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
  size_t next;            // index in args of the word after the option and its value
  size_t operandsBefore;  // how many operands came before it: an option that applies to the
                          // operands after it applies from the operand of this index on
};

enum class Verbosity { Quiet, Normal, Verbose };

struct ParsedCommandLine {
  std::vector<ParsedOption> options;    // the command's own, in command-line order
  std::vector<std::string> operands;
  Verbosity verbosity = Verbosity::Normal;   // the last of -q and -v counts
  bool help = false;                    // -h or --help: print the help and do nothing else
  bool version = false;                 // --version: print the version and do nothing else
};

// own followed by -q/--quiet and -v/--verbose with this command's meaning
// of them, -h/--help and --version.
std::vector<OptionDefinition> WithCommonOptions(std::vector<OptionDefinition> own, const char* quietHelp,
                                                const char* verboseHelp);

// The subcommand being run ("build"), which the help pointer names; set
// once its name is read.
void SetCommandName(const std::string& name);

// Refuses a wrong command line with EXIT_USAGE and the help pointer.
[[noreturn]] void RefuseCommandLine(const std::string& message);

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionDefinition>& definitions);

// For --help or --version: prints the command's help (printHelp, to
// stdout) or "fardel-sfx VERSION", and gives true: the command is done.
bool AnswerHelpOrVersion(const ParsedCommandLine& parsed, void (*printHelp)(std::FILE* stream));

// "fardel-sfx VERSION" and a line break on stream.
void PrintVersion(std::FILE* stream);

// Prints one line per option: "  -o, --name VALUE  help".
void PrintOptionHelp(std::FILE* stream, const std::vector<OptionDefinition>& definitions);

// value as a whole number from low to high, or a refusal naming option.
int ParseIntegerOption(const std::string& option, const std::string& value, int low, int high);

// value as a byte count: a whole number, optionally followed by k (1024)
// or M (1024 * 1024); from 1 to high, or a refusal naming option.
uint64_t ParseSizeOption(const std::string& option, const std::string& value, uint64_t high);
