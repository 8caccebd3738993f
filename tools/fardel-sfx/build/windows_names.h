// The names of the members a build stores, held to what Windows can
// store: the stub writes every member under its name, so a name that
// Windows refuses stops the run, two names that Windows takes as one stop
// it at the second (name_collisions.h), and a path longer than Windows
// allows cannot be created (target_path.h). Each check is the program's
// own rule; the builder applies it before anything is written and names
// every offending member.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/fardel-sfx/build/member_scan.h"

// Refuses (EXIT_UNSUPPORTED), one line for each offending path, files
// and folders whose own name (the last component) Windows cannot give a
// file: a device name with any extension, one of the characters
// : < > " | ? * and the backslash, or a byte below 0x20, a dot or blank
// at the end; pairs of members that are one name on Windows; and paths
// longer than a Windows path below the --folder text (folder) when it
// names a drive or a network path. The length below any other folder is
// only warned of, on stderr.
void CheckWindowsNames(const std::vector<MemberSource>& members, const std::string& folder);

// A member of a --zip archive: its name as stored and as it unpacks.
struct CopiedName {
  std::string stored;
  std::string unpacked;   // UTF-8, as the program converts it
};

// The same for the members of the --zip archive at zipPath, judged as they
// unpack: refuses names with a zero byte, a device or a character Windows
// does not allow in any component, colliding pairs, and certain overlong
// paths; warns of a component that ends in a dot or a blank (Windows
// drops them, and the member unpacks under the shorter name) and of paths
// that may be too long.
void CheckCopiedNames(const std::string& zipPath, const std::vector<CopiedName>& names, const std::string& folder);
