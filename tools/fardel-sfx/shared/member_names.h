// Rules every member name must meet for the stub to unpack it: at most
// MEMBER_NAME_MAX bytes, no component that climbs up (".." alone or with
// dots and blanks after it, which Windows drops), no drive in front ("x:"
// after any leading separators), no device name or character that Windows
// does not allow in a file name, no name twice, and UTF-8 where the name
// says it is.
#pragma once

#include <stdint.h>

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

// Encodings: an ASCII name reads the same in every code page; any other
// name is UTF-8 when its general purpose bit 11 is set, else OEM (437).
bool IsAsciiName(const std::string& name);
bool IsUtf8Name(const std::string& name);

// Why the stub would stop at a name flagged as UTF-8 that is not, on any
// system, or empty when it would not.
std::string NameEncodingProblem(const std::string& name, uint16_t flags);

// Refuses an input whose name is not UTF-8 (EXIT_UNSUPPORTED): the
// builder stores every name that is not ASCII as UTF-8.
void CheckInputNameEncoding(const std::string& name, const std::string& path);

// The name as it unpacks where the code page is UTF-8, as on this host: a
// flagged name as stored, any other converted from the OEM code page.
std::string UnpackedName(const std::string& name, uint16_t flags);
