// The names of the files and folders a build packs, held to what Windows
// can store: the stub writes every member under its name, so a name that
// Windows refuses stops the run, and two names that Windows takes as one
// put one member's bytes under the other's name.
#pragma once

#include <vector>

#include "tools/fardel-sfx/member_scan.h"

// Refuses (EXIT_UNSUPPORTED), one line for each offending path, members
// whose own name (the last component) Windows cannot give a file: a
// device name with any extension, a character of : < > " | ? * \ or a
// byte below 0x20, a dot or blank at the end; and members of one folder
// whose names are the same once case (of ASCII letters) is ignored and
// trailing dots and blanks are dropped.
void CheckWindowsNames(const std::vector<MemberSource>& members);
