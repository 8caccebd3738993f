// Which program stands in front of a built file's archive: the stub this
// tool ships, byte for byte, or another one. The stub part is the file's
// beginning up to the trailer (or the ZIP data when there is none); its
// header record is the one place a build changes besides the version
// resource (below), so it is compared and hashed as the stub carries it,
// blank (the marker and zeros). The SHA-256 of a file built on the
// shipped stub without version resource fields is therefore the one
// sha256sum gives for the shipped sfxstub.exe.
//
// The builder may also have written the user's version resource into its
// copy of the stub (build --product-name ...). The fields are read back
// from the file's stub, written into the shipped stub as the builder
// writes them, and the file's stub compared with that: equal, it is the
// shipped stub with a version resource set by the builder.
#pragma once

#include <stdint.h>

#include <string>

#include "tools/fardel-sfx/shared/bounded_file.h"
#include "tools/fardel-sfx/read/header_locator.h"
#include "tools/fardel-sfx/read/version_resource.h"

enum class StubMatch {
  Same,         // byte for byte the shipped stub
  Signed,       // the same but for the PE checksum and certificate table entry a signature rewrites
  Different,    // another program, or another build of the stub
  NotCompared,  // no shipped stub to compare with
};

struct StubIdentity {
  bool read;                   // the stub part lies in the file and could be read
  uint64_t size;               // bytes in the stub part
  std::string sha256;          // of the stub part with its header record blank; empty when not read
  std::string shippedPath;     // the stub compared with; empty when none was found
  std::string shippedSha256;   // its SHA-256; empty when not read
  StubMatch match;
  bool versionSet;             // Same or Signed with the version resource that the builder wrote
  bool versionFound;           // the stub part holds a version resource
  VersionFields version;       // its fields, when found
};

// Identifies the stub part of file against the stub at shippedPath (none
// when empty, or when it cannot be read).
StubIdentity IdentifyStub(const BoundedFile& file, const LocatedHeader& header, const std::string& shippedPath);

// How info words the outcome: "byte for byte the stub PATH", "the stub
// PATH, with a version resource set by the builder", "another program:
// not the stub PATH (SHA-256 ...)", ...
std::string StubMatchText(const StubIdentity& stub);
