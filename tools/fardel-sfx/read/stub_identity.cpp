// Identifying a built file's stub (see stub_identity.h). The stub part is
// read block by block, its header record blanked, hashed and compared
// with the shipped stub; differences are sorted into those a signature
// makes and the others. When other bytes differ, the stub part is read
// once more and compared with the shipped stub carrying the file's own
// version resource fields.
#include "tools/fardel-sfx/read/stub_identity.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/shared/file_io.h"
#include "tools/fardel-sfx/read/pe_signature_fields.h"
#include "tools/fardel-sfx/read/sha256.h"
#include "tools/fardel-sfx/read/stub_version_resource.h"

namespace {

constexpr size_t STUB_READ_BLOCK = 1 << 16;
// The largest stub part whose version resource is read: far beyond any
// stub, so that a file that only claims a huge one is not read whole.
constexpr uint64_t VERSION_READ_LIMIT = 1 << 24;

struct ByteRange {
  uint64_t start;
  uint64_t end;
  bool Holds(uint64_t offset) const { return offset >= start && offset < end; }
};

// The bytes a build fills in: the header record after its marker.
ByteRange HeaderFields(const LocatedHeader& header) {
  return ByteRange{header.offset + SFX_MARKER_SIZE, header.offset + SFX_HEADER_SIZE};
}

// Where the stub part ends: at the trailer, or at the ZIP data.
uint64_t StubPartSize(const LocatedHeader& header) {
  return header.record.TrailerStart != 0 ? header.record.TrailerStart : header.record.ZipStart;
}

struct Comparison {
  bool signatureFields;   // a byte of the fields a signature rewrites differs
  bool otherBytes;        // any other byte differs
};

// The fields a signature rewrites, found through the shipped stub's own
// PE header offset; none when it is too short to name them.
std::vector<ByteRange> SignatureFields(const std::vector<uint8_t>& shipped) {
  if (shipped.size() < PE_HEADER_OFFSET_FIELD + 4) return {};
  uint64_t pe = GetLe32(shipped.data() + PE_HEADER_OFFSET_FIELD);
  return {ByteRange{pe + PE_CHECKSUM_DISTANCE, pe + PE_CHECKSUM_DISTANCE + PE_CHECKSUM_SIZE},
          ByteRange{pe + PE_CERTIFICATE_ENTRY_DISTANCE, pe + PE_CERTIFICATE_ENTRY_DISTANCE + PE_CERTIFICATE_ENTRY_SIZE}};
}

void CompareBlock(const uint8_t* block, size_t size, uint64_t at, const std::vector<uint8_t>& shipped,
                  const std::vector<ByteRange>& signature, Comparison* comparison) {
  for (size_t index = 0; index < size; ++index) {
    uint64_t offset = at + index;
    if (offset < shipped.size() && shipped[offset] == block[index]) continue;
    if (std::any_of(signature.begin(), signature.end(), [&](const ByteRange& r) { return r.Holds(offset); })) {
      comparison->signatureFields = true;
    } else {
      comparison->otherBytes = true;
    }
  }
}

// Hashes the stub part with its header fields blanked and compares it
// with shipped; false when it cannot be read.
bool HashAndCompare(const BoundedFile& file, const LocatedHeader& header, const std::vector<uint8_t>& shipped,
                    std::string* sha256, Comparison* comparison) {
  uint64_t size = StubPartSize(header);
  if (!HoldsRange(file, 0, size)) return false;
  ByteRange blank = HeaderFields(header);
  std::vector<ByteRange> signature = SignatureFields(shipped);
  std::vector<uint8_t> block(STUB_READ_BLOCK);
  Sha256 hash;
  Sha256Start(&hash);
  for (uint64_t at = 0; at < size; at += block.size()) {
    size_t count = size - at < block.size() ? size_t(size - at) : block.size();
    if (!ReadAt(file, at, block.data(), count)) return false;
    for (size_t index = 0; index < count; ++index) {
      if (blank.Holds(at + index)) block[index] = 0;
    }
    Sha256Add(&hash, block.data(), count);
    CompareBlock(block.data(), count, at, shipped, signature, comparison);
  }
  *sha256 = Sha256Finish(&hash);
  return true;
}

// The fields of the version resource in the file's stub part.
bool ReadVersionFields(const BoundedFile& file, uint64_t size, VersionFields* fields) {
  if (size > VERSION_READ_LIMIT || !HoldsRange(file, 0, size)) return false;
  std::vector<uint8_t> image(size);
  VersionResourcePlace place;
  if (!ReadAt(file, 0, image.data(), image.size()) || !FindVersionResource(image, &place).empty()) return false;
  return DecodeVersionInfo(VersionResourceBlock(image, place), fields);
}

// Compares the file's stub part with shipped carrying its version fields
// as the builder writes them; true, with comparison, when they are the
// same but for the fields a signature rewrites.
bool SameButForVersion(const BoundedFile& file, const LocatedHeader& header, const std::vector<uint8_t>& shipped,
                       const VersionFields& fields, Comparison* comparison) {
  std::vector<uint8_t> rewritten(shipped);
  bool roomShort = false;
  if (!PlaceVersionResource(&rewritten, EncodeVersionInfo(fields), &roomShort).empty()) return false;
  if (rewritten.size() != StubPartSize(header)) return false;
  Comparison again{false, false};
  std::string sha256;
  if (!HashAndCompare(file, header, rewritten, &sha256, &again) || again.otherBytes) return false;
  *comparison = again;
  return true;
}

}  // namespace

StubIdentity IdentifyStub(const BoundedFile& file, const LocatedHeader& header, const std::string& shippedPath) {
  StubIdentity stub{false, StubPartSize(header), "", shippedPath, "", StubMatch::NotCompared, false, false, {}};
  std::vector<uint8_t> shipped;
  bool haveShipped = !shippedPath.empty() && ReadWholeFile(shippedPath, &shipped);
  if (haveShipped) stub.shippedSha256 = Sha256Hex(shipped);
  Comparison comparison{false, shipped.size() != stub.size};
  stub.read = HashAndCompare(file, header, shipped, &stub.sha256, &comparison);
  stub.versionFound = stub.read && ReadVersionFields(file, stub.size, &stub.version);
  if (!haveShipped) return stub;
  if (comparison.otherBytes && stub.versionFound) {
    stub.versionSet = SameButForVersion(file, header, shipped, stub.version, &comparison);
  }
  if (!stub.read || comparison.otherBytes) {
    stub.match = StubMatch::Different;
  } else {
    stub.match = comparison.signatureFields ? StubMatch::Signed : StubMatch::Same;
  }
  return stub;
}

std::string StubMatchText(const StubIdentity& stub) {
  switch (stub.match) {
    case StubMatch::Same:
      if (stub.versionSet) return "the stub " + stub.shippedPath + ", with a version resource set by the builder";
      return "byte for byte the stub " + stub.shippedPath;
    case StubMatch::Signed:
      return "the stub " + stub.shippedPath + (stub.versionSet ? ", with a version resource set by the builder" : "") +
             ", but for the PE checksum and certificate table entry that signing rewrites";
    case StubMatch::Different:
      return "another program: not the stub " + stub.shippedPath + " (SHA-256 " + stub.shippedSha256 + ")";
    case StubMatch::NotCompared:
      break;
  }
  if (stub.shippedPath.empty()) return "not compared: no stub found beside this tool (give --stub PATH)";
  return "not compared: " + stub.shippedPath + " cannot be read";
}
