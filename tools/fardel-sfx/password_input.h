// The password that encrypts the members of a build: read from the first
// line of a file, or typed twice at a prompt without echo. A password in
// the command line itself is refused, since it would show in the process
// list and in the shell's history.
#pragma once

#include <string>
#include <vector>

#include "tools/fardel-sfx/command_line.h"

// The longest password the self-extractor's password box takes.
constexpr size_t PASSWORD_MAX_LENGTH = 254;

// Refuses (EXIT_USAGE) "--password=VALUE", and "--password VALUE" where
// the next word is not an option, in args read against definitions.
void RefusePasswordInArguments(const std::vector<std::string>& args, const std::vector<OptionDefinition>& definitions);

// The first line of the file at path, without its line break.
std::string ReadPasswordFile(const std::string& path);

// Asks for the password and for it again on standard error, reading the
// replies from standard input (unechoed on a terminal); refuses replies
// that differ or a closed input.
std::string PromptForPassword();
