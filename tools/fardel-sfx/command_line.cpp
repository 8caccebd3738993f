// The option reader shared by the tool's subcommands.
#include "tools/fardel-sfx/command_line.h"

#include <cstring>

#include "tools/fardel-sfx/refuse.h"

namespace {

const OptionSpec* FindOption(const std::string& word, const std::vector<OptionSpec>& specs) {
  for (const OptionSpec& spec : specs) {
    if (word == spec.name || (spec.shortName && word == spec.shortName)) return &spec;
  }
  Refuse(EXIT_USAGE, "unknown option " + word);
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  ParsedCommandLine parsed;
  bool optionsEnded = false;
  for (size_t index = 0; index < args.size(); ++index) {
    const std::string& word = args[index];
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      parsed.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const OptionSpec* spec = FindOption(word.substr(0, equals), specs);
    ParsedOption option{spec, ""};
    if (equals != std::string::npos) {
      if (!spec->valueName) Refuse(EXIT_USAGE, std::string("option ") + spec->name + " takes no value");
      option.value = word.substr(equals + 1);
    } else if (spec->valueName) {
      if (index + 1 == args.size()) Refuse(EXIT_USAGE, std::string("option ") + spec->name + " needs " + spec->valueName);
      option.value = args[++index];
    }
    parsed.options.push_back(option);
  }
  return parsed;
}

void PrintOptionHelp(std::FILE* stream, const std::vector<OptionSpec>& specs) {
  for (const OptionSpec& spec : specs) {
    std::string left = spec.shortName ? std::string(spec.shortName) + ", " + spec.name : std::string("    ") + spec.name;
    if (spec.valueName) left += std::string(" ") + spec.valueName;
    std::fprintf(stream, "  %-26s %s\n", left.c_str(), spec.help);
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
