// The stub image a self-extractor is built from: its bytes and the place
// of its one header record.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "common/sfx_header.h"
#include "tools/fardel-sfx/read/version_resource.h"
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

// Writes a version resource of fields into stub's image in place of its
// own (read/stub_version_resource.h), before anything is computed from
// the image. Refuses a stub without one or without the room for it
// behind its last section (EXIT_BAD_STUB), fields that take more room
// than the stub leaves, and fields that hold the header marker's bytes,
// which would give the file a second marker (EXIT_USAGE).
void SetVersionFields(StubImage* stub, const VersionFields& fields);
