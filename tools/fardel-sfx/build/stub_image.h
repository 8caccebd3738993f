// The stub image a self-extractor is built from: its bytes and the place
// of its one header record.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "common/sfx_header.h"
#include "tools/fardel-sfx/shared/shipped_stub.h"

struct StubImage {
  std::string path;
  std::vector<uint8_t> bytes;
  size_t headerOffset;       // where the marker is
  SfxHeaderRecord header;    // the record as the stub carries it
};

// Reads the stub at path; when path is empty, the one FARDEL_STUB names,
// or else the first default candidate that exists. Refuses a missing or unreadable stub (EXIT_UNREADABLE),
// and one without exactly one marker with a whole record behind it, or
// one already completed by a build (EXIT_BAD_STUB).
StubImage LoadStubImage(const std::string& path);
