// The option reader shared by the tool's subcommands, on getopt_long.
//
// getopt_long runs in its in-order mode ("-" leading the short options):
// it hands back the operands where they stand, so that operands and
// options may be mixed while the words keep their order, and it prints
// nothing itself (":" next, opterr 0): every refusal is the tool's own.
#include "tools/fardel-sfx/shared/command_line.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>

#include "tools/fardel-sfx/shared/refuse.h"

namespace {

constexpr uint64_t SIZE_UNIT_KIB = 1024;
constexpr uint64_t SIZE_UNIT_MIB = 1024 * 1024;

const char QUIET_OPTION[] = "--quiet";
const char VERBOSE_OPTION[] = "--verbose";
const char HELP_OPTION[] = "--help";
const char VERSION_OPTION[] = "--version";
constexpr size_t LONG_PREFIX_LENGTH = 2;   // the "--" of a long option's name

// getopt_long's answers besides an option: an operand, an unknown option
// (or a switch given a value), an option without its value.
constexpr int GETOPT_OPERAND = 1;
constexpr int GETOPT_UNKNOWN = '?';
constexpr int GETOPT_NO_VALUE = ':';
// getopt_long's code of a long option: this base plus its table index,
// above every one-letter option.
constexpr int LONG_CODE_BASE = 0x100;
// Operands where they stand, and ':' for a missing value.
const char SHORT_OPTIONS_MODE[] = "-:";

std::string CommandName;   // as SetCommandName set it; empty before a command is known

// The definition a getopt code stands for: a one-letter option's letter
// or a long option's code; null for neither.
const OptionDefinition* DefinitionOfCode(int code, const std::vector<OptionDefinition>& definitions) {
  if (code >= LONG_CODE_BASE) {
    size_t index = size_t(code - LONG_CODE_BASE);
    return index < definitions.size() ? &definitions[index] : nullptr;
  }
  for (const OptionDefinition& definition : definitions) {
    if (definition.shortName && definition.shortName[1] == code) return &definition;
  }
  return nullptr;
}

// The long options a word names by prefix: "--over" names "--overwrite".
std::vector<const OptionDefinition*> OptionsNamedBy(const std::string& word,
                                                    const std::vector<OptionDefinition>& definitions) {
  std::vector<const OptionDefinition*> named;
  for (const OptionDefinition& definition : definitions) {
    if (std::strncmp(definition.name, word.c_str(), word.size()) == 0) named.push_back(&definition);
  }
  return named;
}

// An unknown or ambiguous option, or a switch given a value. The word is
// named without what follows "=", which may be a secret.
[[noreturn]] void RefuseUnknownOption(const char* word, const std::vector<OptionDefinition>& definitions) {
  const OptionDefinition* valued = DefinitionOfCode(optopt, definitions);
  if (optopt >= LONG_CODE_BASE && valued) RefuseCommandLine(std::string("option ") + valued->name + " takes no value");
  if (optopt != 0) RefuseCommandLine(std::string("unknown option -") + char(optopt));
  std::string name(word);
  name = name.substr(0, name.find('='));
  std::vector<const OptionDefinition*> named = OptionsNamedBy(name, definitions);
  if (named.size() < 2) RefuseCommandLine("unknown option " + name);
  std::string candidates;
  for (const OptionDefinition* definition : named) candidates += std::string(candidates.empty() ? "" : ", ") + definition->name;
  RefuseCommandLine("option " + name + " is ambiguous (" + candidates + ")");
}

[[noreturn]] void RefuseMissingValue(const std::vector<OptionDefinition>& definitions) {
  const OptionDefinition* definition = DefinitionOfCode(optopt, definitions);
  RefuseCommandLine(std::string("option ") + (definition ? definition->name : "?") + " needs " +
                    (definition ? definition->valueName : "a value"));
}

// Takes one option: a common one into its field, the command's own into
// the list.
void TakeOption(const OptionDefinition& definition, const char* value, size_t next, ParsedCommandLine* parsed) {
  std::string name = definition.name;
  if (name == QUIET_OPTION) {
    parsed->verbosity = Verbosity::Quiet;
  } else if (name == VERBOSE_OPTION) {
    parsed->verbosity = Verbosity::Verbose;
  } else if (name == HELP_OPTION) {
    parsed->help = true;
  } else if (name == VERSION_OPTION) {
    parsed->version = true;
  } else {
    parsed->options.push_back(ParsedOption{&definition, value ? value : "", next, parsed->operands.size()});
  }
}

}  // namespace

void SetCommandName(const std::string& name) { CommandName = name; }

void RefuseCommandLine(const std::string& message) {
  std::string command = CommandName.empty() ? "fardel-sfx" : "fardel-sfx " + CommandName;
  RefuseWithHint(EXIT_USAGE, message, "Try '" + command + " --help'.");
}

std::vector<OptionDefinition> WithCommonOptions(std::vector<OptionDefinition> own, const char* quietHelp,
                                                const char* verboseHelp) {
  own.push_back({QUIET_OPTION, "-q", nullptr, quietHelp});
  own.push_back({VERBOSE_OPTION, "-v", nullptr, verboseHelp});
  own.push_back({HELP_OPTION, "-h", nullptr, "show this help"});
  own.push_back({VERSION_OPTION, nullptr, nullptr, "show the version of fardel-sfx"});
  return own;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionDefinition>& definitions) {
  std::vector<std::string> words = {"fardel-sfx"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  std::string shortOptions = SHORT_OPTIONS_MODE;
  std::vector<option> longOptions;
  for (size_t index = 0; index < definitions.size(); ++index) {
    const OptionDefinition& definition = definitions[index];
    int hasValue = definition.valueName ? required_argument : no_argument;
    longOptions.push_back({definition.name + LONG_PREFIX_LENGTH, hasValue, nullptr, LONG_CODE_BASE + int(index)});
    if (definition.shortName) shortOptions += std::string(1, definition.shortName[1]) + (definition.valueName ? ":" : "");
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  ParsedCommandLine parsed;
  int argc = int(words.size());
  opterr = 0;
  optind = 0;   // 0, not 1: getopt_long starts afresh, forgetting an earlier command line
  for (;;) {
    int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == GETOPT_OPERAND) {
      parsed.operands.push_back(optarg);
      continue;
    }
    if (code == GETOPT_UNKNOWN) RefuseUnknownOption(argv[optind - 1], definitions);
    if (code == GETOPT_NO_VALUE) RefuseMissingValue(definitions);
    TakeOption(*DefinitionOfCode(code, definitions), optarg, size_t(optind - 1), &parsed);
  }
  for (int index = optind; index < argc; ++index) parsed.operands.push_back(argv[index]);   // after "--"
  return parsed;
}

bool AnswerHelpOrVersion(const ParsedCommandLine& parsed, void (*printHelp)(std::FILE* stream)) {
  if (parsed.help) {
    printHelp(stdout);
  } else if (parsed.version) {
    PrintVersion(stdout);
  }
  return parsed.help || parsed.version;
}

void PrintVersion(std::FILE* stream) { std::fprintf(stream, "fardel-sfx %s\n", FARDEL_VERSION); }

void PrintOptionHelp(std::FILE* stream, const std::vector<OptionDefinition>& definitions) {
  for (const OptionDefinition& definition : definitions) {
    std::string left = definition.shortName ? std::string(definition.shortName) + ", " + definition.name : std::string("    ") + definition.name;
    if (definition.valueName) left += std::string(" ") + definition.valueName;
    std::fprintf(stream, "  %-26s %s\n", left.c_str(), definition.help);
  }
}

int ParseIntegerOption(const std::string& option, const std::string& value, int low, int high) {
  char* end = nullptr;
  long number = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || number < low || number > high) {
    Refuse(EXIT_USAGE, "option " + option + " takes a number from " + std::to_string(low) + " to " +
                           std::to_string(high) + ", not " + value);
  }
  return int(number);
}

uint64_t ParseSizeOption(const std::string& option, const std::string& value, uint64_t high) {
  char* end = nullptr;
  unsigned long long number = value.empty() || value[0] < '0' || value[0] > '9' ? 0 : std::strtoull(value.c_str(), &end, 10);
  uint64_t unit = 1;
  if (end != nullptr && (*end == 'k' || *end == 'M')) {
    unit = *end == 'k' ? SIZE_UNIT_KIB : SIZE_UNIT_MIB;
    ++end;
  }
  if (end == nullptr || *end != '\0' || number == 0 || number > high / unit) {
    Refuse(EXIT_USAGE, "option " + option + " takes a size from 1 to " + std::to_string(high) +
                           " bytes (a number, optionally with k or M), not " + value);
  }
  return number * unit;
}
