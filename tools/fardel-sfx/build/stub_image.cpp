// Loading and checking the stub image. The stub verifies its file by the
// first marker it finds, so the image must hold exactly one.
#include "tools/fardel-sfx/build/stub_image.h"

#include "startup/envelope_rules.h"
#include "tools/fardel-sfx/shared/file_io.h"
#include "tools/fardel-sfx/read/header_locator.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/zip_layout.h"

namespace {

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
