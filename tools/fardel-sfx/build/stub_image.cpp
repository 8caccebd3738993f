// Loading and checking the stub image, and writing the user's version
// resource into it. The stub verifies its file by the first marker it
// finds, so the image must hold exactly one, also once the version
// resource is in.
#include "tools/fardel-sfx/build/stub_image.h"

#include "startup/envelope_rules.h"
#include "tools/fardel-sfx/shared/file_io.h"
#include "tools/fardel-sfx/read/header_locator.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/zip_layout.h"
#include "tools/fardel-sfx/read/stub_version_resource.h"

namespace {

const char TEXT_OPTIONS_NAMED[] = "--product-name, --description, --company or --copyright";

std::string FindDefaultStub() {
  std::string found = ShippedStubPath();
  if (!found.empty()) return found;
  std::string looked;
  for (const std::string& candidate : DefaultStubCandidates()) looked += (looked.empty() ? "" : ", ") + candidate;
  Refuse(EXIT_UNREADABLE, "no stub found (looked for " + looked + "); give --stub PATH or set FARDEL_STUB");
}

}  // namespace

StubImage LoadStubImage(const std::string& path) {
  StubImage stub{path.empty() ? FindDefaultStub() : path, {}, 0, {}};
  stub.bytes = ReadInputFile(stub.path);
  CheckZipOffset(stub.bytes.size());
  std::vector<size_t> markers = FindMarkers(stub.bytes.data(), stub.bytes.size());
  if (markers.empty()) RefuseFile(EXIT_BAD_STUB, stub.path, "stub has no header record");
  if (markers.size() > 1) {
    RefuseFile(EXIT_BAD_STUB, stub.path, "stub holds the header marker " + std::to_string(markers.size()) + " times");
  }
  stub.headerOffset = markers.front();
  if (stub.bytes.size() - stub.headerOffset < SFX_HEADER_SIZE) {
    RefuseFile(EXIT_BAD_STUB, stub.path, "stub ends inside its header record");
  }
  stub.header = DecodeHeader(stub.bytes.data() + stub.headerOffset);
  if (StubFinished(stub.header.CompleteMark)) RefuseFile(EXIT_BAD_STUB, stub.path, "stub is already a built self-extractor");
  return stub;
}

void SetVersionFields(StubImage* stub, const VersionFields& fields) {
  VersionResourcePlace place;
  std::string problem = FindVersionResource(stub->bytes, &place);
  if (!problem.empty()) RefuseFile(EXIT_BAD_STUB, stub->path, problem);
  std::vector<uint8_t> block = EncodeVersionInfo(fields);
  if (block.size() > VERSION_BLOCK_MAX) {
    Refuse(EXIT_USAGE, std::string("the version resource takes ") + std::to_string(block.size()) + " bytes, more than the " +
                           std::to_string(VERSION_BLOCK_MAX) + " one can hold: shorten " + TEXT_OPTIONS_NAMED);
  }
  bool roomShort = false;
  problem = PlaceVersionResource(&stub->bytes, block, &roomShort);
  if (!problem.empty()) {
    if (roomShort) Refuse(EXIT_USAGE, problem + ": shorten " + TEXT_OPTIONS_NAMED);
    RefuseFile(EXIT_BAD_STUB, stub->path, problem);
  }
  if (FindMarkers(stub->bytes.data(), stub->bytes.size()).size() > 1) {
    Refuse(EXIT_USAGE, "the version resource's texts hold the bytes of the header marker (U+5158 U+0154 U+6673 U+0278), "
                       "which the file may hold only once");
  }
}
