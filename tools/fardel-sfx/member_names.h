// Rules every member name must meet for the stub to unpack it: at most
// MEMBER_NAME_MAX bytes, no component that climbs up (".." alone or with
// dots and blanks after it, which Windows drops), no drive in front ("x:"
// after any leading separators), and no name twice.
#pragma once

#include <set>
#include <string>

// Why the stub would stop at the name when joining it under the target
// folder (a climbing component or a drive), or empty when it would not.
std::string NameEscapeProblem(const std::string& name);

// Refuses a name the stub would stop at (EXIT_UNSUPPORTED).
void CheckMemberName(const std::string& name);

// Refuses a name already in seen, then adds it.
void CheckUniqueName(const std::string& name, std::set<std::string>& seen);
