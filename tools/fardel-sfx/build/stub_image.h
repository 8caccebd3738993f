// The stub image a self-extractor is built from: its bytes and the place
// of its one header record.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "common/sfx_header.h"

struct StubImage {
  std::string path;
  std::vector<uint8_t> bytes;
  size_t headerOffset;       // where the marker is
  SfxHeaderRecord header;    // the record as the stub carries it
};

// Where the stub is looked for when neither --stub nor the FARDEL_STUB
// environment variable names it, in order: ../lib/fardel-sfx/sfxstub.exe
// beside the tool's executable (an installed tool), ../stub/sfxstub.exe
// beside it (build/h-tool next to build/stub in a build tree).
std::vector<std::string> DefaultStubCandidates();

// The stub FARDEL_STUB names when set, or else the first default candidate
// that exists; empty when there is none.
std::string ShippedStubPath();

// Reads the stub at path; when path is empty, the one FARDEL_STUB names,
// or else the first default candidate that exists. Refuses a missing or unreadable stub (EXIT_UNREADABLE),
// and one without exactly one marker with a whole record behind it, or
// one already completed by a build (EXIT_BAD_STUB).
StubImage LoadStubImage(const std::string& path);
