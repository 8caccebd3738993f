// Reading the build password (see password_input.h). Every password is
// checked the same way: not empty, at most PASSWORD_MAX_LENGTH
// characters, and printable ASCII, because the self-extractor compares
// the bytes the user types in the Windows code page, which agree with the
// tool's bytes only for ASCII.
#include "tools/fardel-sfx/shared/password_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/shared/terminal_input.h"

namespace {

const char PASSWORD_OPTION[] = "--password";
const char PASSWORD_HINT[] =
    "a password on the command line shows in the process list and the shell's history: give --password alone to be "
    "asked for it, or --password-file FILE";
constexpr char FIRST_PRINTABLE = ' ';
constexpr char LAST_PRINTABLE = '~';

bool IsOptionWord(const std::string& word) { return word.size() >= 2 && word[0] == '-'; }

// What is wrong with a password, or nothing.
std::string PasswordProblem(const std::string& password) {
  if (password.empty()) return "the password is empty";
  if (password.size() > PASSWORD_MAX_LENGTH) {
    return "the password is longer than " + std::to_string(PASSWORD_MAX_LENGTH) + " characters";
  }
  for (char c : password) {
    if (c < FIRST_PRINTABLE || c > LAST_PRINTABLE) return "the password has a character that is not printable ASCII";
  }
  return "";
}

}  // namespace

void WarnOfWeakEncryption() { std::fprintf(stderr, "fardel-sfx: warning: %s\n", WEAK_ENCRYPTION_WARNING); }

const char WEAK_ENCRYPTION_WARNING[] =
    "traditional ZIP encryption only deters casual reading: it falls to a known-plaintext attack and is no "
    "protection for secrets";

void RefuseAttachedPassword(const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    if (word == "--") return;
    if (word.rfind(std::string(PASSWORD_OPTION) + "=", 0) == 0) Refuse(EXIT_USAGE, PASSWORD_HINT);
  }
}

// The word right after --password, when it is an operand, is operand
// number operandsBefore of that option.
void RefusePasswordInArguments(const std::vector<std::string>& args, const ParsedCommandLine& parsed,
                               const std::vector<std::string>& operandPaths) {
  for (const ParsedOption& option : parsed.options) {
    if (std::string(option.definition->name) != PASSWORD_OPTION || option.next >= args.size()) continue;
    const std::string& next = args[option.next];
    if (IsOptionWord(next)) continue;
    size_t operand = option.operandsBefore;
    bool input = operand < operandPaths.size() && ::access(operandPaths[operand].c_str(), F_OK) == 0;
    if (input) {
      Refuse(EXIT_USAGE, "--password takes no value, but the input " + next + " follows it and would be taken for "
                         "a password on the command line: name the inputs before --password, or give --password-file FILE");
    }
    Refuse(EXIT_USAGE, PASSWORD_HINT);
  }
}

std::string ReadPasswordFile(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) RefuseSystemError(EXIT_UNREADABLE, path);
  std::string line;
  bool ended = false;   // the line break was read
  while (!ended && line.size() < PASSWORD_FILE_READ_LIMIT) {
    char c;
    ssize_t got = ::read(descriptor, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RefuseSystemError(EXIT_UNREADABLE, path);
    if (got == 0) break;
    ended = c == '\n';
    if (!ended) line.push_back(c);
  }
  ::close(descriptor);
  // A line cut at the limit is still too long without a CR at its end.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string problem = PasswordProblem(line);
  if (!problem.empty()) RefuseFile(EXIT_USAGE, path, problem);
  return line;
}

std::string PromptForPassword() {
  WarnOfWeakEncryption();
  std::string first, second;
  if (!ReadHiddenLine("Password: ", &first) || !ReadHiddenLine("Password again: ", &second)) {
    Refuse(EXIT_USAGE, "no password typed");
  }
  if (first != second) Refuse(EXIT_USAGE, "the two passwords differ");
  std::string problem = PasswordProblem(first);
  if (!problem.empty()) Refuse(EXIT_USAGE, problem + " (as typed)");
  return first;
}
