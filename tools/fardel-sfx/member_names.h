// Rules every member name must meet for the stub to unpack it: at most
// MEMBER_NAME_MAX bytes, no ".." component, and no name twice.
#pragma once

#include <set>
#include <string>

// Refuses a name the stub would stop at (EXIT_UNSUPPORTED).
void CheckMemberName(const std::string& name);

// Refuses a name already in seen, then adds it.
void CheckUniqueName(const std::string& name, std::set<std::string>& seen);
