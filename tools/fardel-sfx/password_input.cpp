// Reading the build password (see password_input.h). Every password is
// checked the same way: not empty, at most PASSWORD_MAX_LENGTH
// characters, and printable ASCII, because the self-extractor compares
// the bytes the user types in the Windows code page, which agree with the
// tool's bytes only for ASCII.
#include "tools/fardel-sfx/password_input.h"

#include <cstdio>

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

// A lone "-" is too short to count as an option, so after --password it is refused as a value.
bool IsOptionWord(const std::string& word) { return word.size() >= 2 && word[0] == '-'; }

// The messages name the source and never the password itself, since they go to stderr.
std::string CheckedPassword(const std::string& password, const std::string& source) {
  if (password.empty()) Refuse(EXIT_USAGE, "the password from " + source + " is empty");
  if (password.size() > PASSWORD_MAX_LENGTH) {
    Refuse(EXIT_USAGE, "the password from " + source + " is longer than " + std::to_string(PASSWORD_MAX_LENGTH) +
                           " characters");
  }
  // Bytes from 0x80 up fail whether char is signed (negative, below the blank) or unsigned (above
  // "~"). A zero byte fails too, which matters because the keys are set from c_str() and would end
  // there.
  for (char c : password) {
    if (c < FIRST_PRINTABLE || c > LAST_PRINTABLE) {
      Refuse(EXIT_USAGE, "the password from " + source + " has a character that is not printable ASCII");
    }
  }
  return password;
}

}  // namespace

void WarnOfWeakEncryption() { std::fprintf(stderr, "fardel-sfx: warning: %s\n", WEAK_ENCRYPTION_WARNING); }

const char WEAK_ENCRYPTION_WARNING[] =
    "traditional ZIP encryption only deters casual reading: it falls to a known-plaintext attack and is no "
    "protection for secrets";

void RefuseAttachedPassword(const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    // Words after "--" are not options, so one that looks like this switch is left alone.
    if (word == "--") return;
    // The "=" must follow directly, so a bare --password and --password-file=FILE both pass.
    if (word.rfind(std::string(PASSWORD_OPTION) + "=", 0) == 0) Refuse(EXIT_USAGE, PASSWORD_HINT);
  }
}

void RefusePasswordInArguments(const std::vector<std::string>& args, const ParsedCommandLine& parsed) {
  for (const ParsedOption& option : parsed.options) {
    // option.next indexes the word after the option in args; when --password comes last there is
    // none to check.
    if (std::string(option.definition->name) != PASSWORD_OPTION || option.next >= args.size()) continue;
    const std::string& next = args[option.next];
    if (!IsOptionWord(next)) Refuse(EXIT_USAGE, PASSWORD_HINT);
  }
}

std::string ReadPasswordFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadInputFile(path);
  std::string line(bytes.begin(), bytes.end());
  // Without a line break find gives npos and the whole file is the line. Blanks stay part of the
  // password.
  line = line.substr(0, line.find('\n'));
  // Drops the rest of a CRLF ending: "abc\r\n" gives "abc".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return CheckedPassword(line, path);
}

std::string PromptForPassword() {
  WarnOfWeakEncryption();
  std::string first, second;
  if (!ReadHiddenLine("Password: ", &first) || !ReadHiddenLine("Password again: ", &second)) {
    Refuse(EXIT_USAGE, "no password typed");
  }
  // Compared before the content check, so two differing replies are reported as such even if one
  // is empty.
  if (first != second) Refuse(EXIT_USAGE, "the two passwords differ");
  return CheckedPassword(first, "the prompt");
}
