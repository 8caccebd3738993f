// Where the stub this tool ships lies on the host: the one a build takes
// when no --stub names another (build/stub_image.h), and the one info
// compares the program in front of an archive with.
#pragma once

#include <string>
#include <vector>

// Where the stub is looked for when neither --stub nor the FARDEL_STUB
// environment variable names it, in order: ../lib/fardel-sfx/sfxstub.exe
// beside the tool's executable (an installed tool), ../stub/sfxstub.exe
// beside it (build/h-tool next to build/stub in a build tree).
std::vector<std::string> DefaultStubCandidates();

// The stub FARDEL_STUB names when set, or else the first default candidate
// that exists; empty when there is none.
std::string ShippedStubPath();
