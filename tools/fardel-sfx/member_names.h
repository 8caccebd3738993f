// Rules every member name must meet for the stub to unpack it: at most
// MEMBER_NAME_MAX bytes, no component that climbs up (".." alone or with
// dots and blanks after it, which Windows drops), no drive in front ("x:"
// after any leading separators), no device name or character that Windows
// does not allow in a file name, and no name twice.
#pragma once

#include <set>
#include <string>

// Why the stub would stop at the name when joining it under the target
// folder, or empty when it would not.
std::string MemberNameProblem(const std::string& name);

// Refuses (EXIT_UNSUPPORTED) a name that is too long or leads out of the
// target folder. Names that only cannot be files on Windows pass here: a
// copied archive keeps them, and the stub stops at them with its own
// message; the files of a build are held to every rule (windows_names.h).
void CheckMemberName(const std::string& name);

// Refuses a name already in seen, then adds it.
void CheckUniqueName(const std::string& name, std::set<std::string>& seen);
