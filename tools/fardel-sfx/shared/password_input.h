// The password that encrypts the members of a build: read from the first
// line of a file, or typed twice at a prompt without echo. A password in
// the command line itself is refused, since it would show in the process
// list and in the shell's history.
#pragma once

#include <string>
#include <vector>

#include "tools/fardel-sfx/shared/command_line.h"

// The longest password the self-extractor's password box takes.
constexpr size_t PASSWORD_MAX_LENGTH = 254;

// Refuses (EXIT_USAGE) "--password=VALUE" in args, before they are read:
// the reader would refuse it as a switch with a value, and the hint
// matters more.
void RefuseAttachedPassword(const std::vector<std::string>& args);

// Refuses (EXIT_USAGE) "--password VALUE" where the next word is not an
// option, in args as parsed. When that word is an input, one of
// operandPaths (the paths the operands are read from) that exists, the
// refusal names it; any other word may be a real password and is never
// shown.
void RefusePasswordInArguments(const std::vector<std::string>& args, const ParsedCommandLine& parsed,
                               const std::vector<std::string>& operandPaths);

// The password of --password-file path, for build, extract and test: the
// file's first line, without its line break (LF, or CR LF). The file is
// read as it comes, so that a pipe or a terminal serves (<(...),
// /dev/stdin), and no further than that line, of at most
// PASSWORD_MAX_LENGTH characters: one byte at a time, never more than
// PASSWORD_FILE_READ_LIMIT bytes, so that nothing after the line is taken
// from a shared input and an endless file (/dev/zero) is refused at once.
// Refuses (EXIT_USAGE) a line that is empty, longer or not printable ASCII;
// a file that cannot be read with EXIT_UNREADABLE.
std::string ReadPasswordFile(const std::string& path);

// The most a password file is read: the longest password, CR and LF.
constexpr size_t PASSWORD_FILE_READ_LIMIT = PASSWORD_MAX_LENGTH + 2;

// Warns on stderr that traditional ZIP encryption protects no secrets:
// before the password prompt, and once a build from a password file has
// passed its checks (a --zip build encrypts nothing and is not warned).
void WarnOfWeakEncryption();

// Warns on stderr that the encryption is weak, asks for the password and
// for it again on standard error, reading the replies from standard input
// (unechoed on a terminal); refuses replies that differ or a closed input.
std::string PromptForPassword();

// The warning both give: traditional ZIP encryption is no protection for
// secrets.
extern const char WEAK_ENCRYPTION_WARNING[];
