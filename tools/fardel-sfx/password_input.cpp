// Reading the build password (see password_input.h). Every password is
// checked the same way: not empty, at most PASSWORD_MAX_LENGTH
// characters, and printable ASCII, because the self-extractor compares
// the bytes the user types in the Windows code page, which agree with the
// tool's bytes only for ASCII.
#include "tools/fardel-sfx/password_input.h"

#include "tools/fardel-sfx/file_io.h"
#include "tools/fardel-sfx/refuse.h"
#include "tools/fardel-sfx/terminal_input.h"

namespace {

const char PASSWORD_OPTION[] = "--password";
const char PASSWORD_HINT[] =
    "a password on the command line shows in the process list and the shell's history: give --password alone to be "
    "asked for it, or --password-file FILE";
constexpr char FIRST_PRINTABLE = ' ';
constexpr char LAST_PRINTABLE = '~';

const OptionDefinition* DefinitionOf(const std::string& word, const std::vector<OptionDefinition>& definitions) {
  for (const OptionDefinition& definition : definitions) {
    if (word == definition.name || (definition.shortName && word == definition.shortName)) return &definition;
  }
  return nullptr;
}

bool IsOptionWord(const std::string& word) { return word.size() >= 2 && word[0] == '-'; }

std::string CheckedPassword(const std::string& password, const std::string& source) {
  if (password.empty()) Refuse(EXIT_USAGE, "the password from " + source + " is empty");
  if (password.size() > PASSWORD_MAX_LENGTH) {
    Refuse(EXIT_USAGE, "the password from " + source + " is longer than " + std::to_string(PASSWORD_MAX_LENGTH) +
                           " characters");
  }
  for (char c : password) {
    if (c < FIRST_PRINTABLE || c > LAST_PRINTABLE) {
      Refuse(EXIT_USAGE, "the password from " + source + " has a character that is not printable ASCII");
    }
  }
  return password;
}

}  // namespace

void RefusePasswordInArguments(const std::vector<std::string>& args, const std::vector<OptionDefinition>& definitions) {
  for (size_t index = 0; index < args.size(); ++index) {
    const std::string& word = args[index];
    if (word == "--") return;
    if (word.rfind(std::string(PASSWORD_OPTION) + "=", 0) == 0) Refuse(EXIT_USAGE, PASSWORD_HINT);
    if (word == PASSWORD_OPTION && index + 1 < args.size() && !IsOptionWord(args[index + 1])) {
      Refuse(EXIT_USAGE, PASSWORD_HINT);
    }
    const OptionDefinition* definition = DefinitionOf(word, definitions);
    if (definition != nullptr && definition->valueName != nullptr) ++index;   // the option's value
  }
}

std::string ReadPasswordFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadInputFile(path, "password file");
  std::string line(bytes.begin(), bytes.end());
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return CheckedPassword(line, path);
}

std::string PromptForPassword() {
  std::string first, second;
  if (!ReadHiddenLine("Password: ", &first) || !ReadHiddenLine("Password again: ", &second)) {
    Refuse(EXIT_USAGE, "no password typed");
  }
  if (first != second) Refuse(EXIT_USAGE, "the two passwords differ");
  return CheckedPassword(first, "the prompt");
}
