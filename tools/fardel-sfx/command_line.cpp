// The option reader shared by the tool's subcommands.
#include "tools/fardel-sfx/command_line.h"

#include <cstdlib>
#include <cstring>

#include "tools/fardel-sfx/refuse.h"

namespace {

constexpr uint64_t SIZE_UNIT_KIB = 1024;
constexpr uint64_t SIZE_UNIT_MIB = 1024 * 1024;

const OptionDefinition* FindOption(const std::string& word, const std::vector<OptionDefinition>& definitions) {
  for (const OptionDefinition& definition : definitions) {
    if (word == definition.name || (definition.shortName && word == definition.shortName)) return &definition;
  }
  Refuse(EXIT_USAGE, "unknown option " + word);
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionDefinition>& definitions) {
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
    const OptionDefinition* definition = FindOption(word.substr(0, equals), definitions);
    ParsedOption option{definition, ""};
    if (equals != std::string::npos) {
      if (!definition->valueName) Refuse(EXIT_USAGE, std::string("option ") + definition->name + " takes no value");
      option.value = word.substr(equals + 1);
    } else if (definition->valueName) {
      if (index + 1 == args.size()) Refuse(EXIT_USAGE, std::string("option ") + definition->name + " needs " + definition->valueName);
      option.value = args[++index];
    }
    parsed.options.push_back(option);
  }
  return parsed;
}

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
