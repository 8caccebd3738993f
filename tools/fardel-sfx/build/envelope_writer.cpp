// The envelope of a built file: the stub image and the trailer, the header
// record inside the image describing where the trailer and the ZIP data
// are, and the CRC-32 that lets the stub notice a damaged file.
#include "tools/fardel-sfx/build/envelope_writer.h"

#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/build/compression_library.h"
#include "tools/fardel-sfx/read/header_locator.h"
#include "tools/fardel-sfx/shared/refuse.h"

uint32_t SectionTableOffset(const std::vector<uint8_t>& image) {
  if (image.size() < PE_HEADER_OFFSET_FIELD + 4) Refuse(EXIT_BAD_STUB, "stub is too short for a PE header offset");
  uint64_t offset = uint64_t(GetLe32(image.data() + PE_HEADER_OFFSET_FIELD)) + PE_SECTION_TABLE_DISTANCE;
  if (offset >= image.size()) Refuse(EXIT_BAD_STUB, "stub has no section table at offset " + std::to_string(offset));
  return uint32_t(offset);
}

uint32_t EnvelopeCrcOf(const std::vector<uint8_t>& covered, size_t start, size_t crcFieldOffset) {
  std::vector<uint8_t> copy(covered);
  PutLe32(copy.data() + crcFieldOffset, 0);
  return uint32_t(Compression().crc32(0L, copy.data() + start, uInt(copy.size() - start)));
}

std::vector<uint8_t> BuildEnvelope(const StubImage& stub, const std::vector<uint8_t>& trailer,
                                   const EnvelopeSettings& settings, const ZipLayout& layout) {
  std::vector<uint8_t> envelope(stub.bytes);
  envelope.insert(envelope.end(), trailer.begin(), trailer.end());
  SfxHeaderRecord header = stub.header;
  header.EnvelopeCrc = 0;
  header.ZipStart = uint32_t(envelope.size());
  header.TrailerStart = trailer.empty() ? 0 : uint32_t(stub.bytes.size());
  header.EndRecordOffset = settings.checkEndRecord ? layout.endRecordOffset : 0;
  header.TotalSize = uint32_t(layout.unpackedBytes);
  header.Flags = settings.flags | (layout.encryptedMembers != 0 ? SFX_FLAG_PASSWORD : 0);
  header.CompleteMark = settings.complete ? SFX_COMPLETE : 0;
  EncodeHeader(header, envelope.data() + stub.headerOffset);
  if (settings.checkCrc) {
    size_t start = (settings.flags & SFX_FLAG_CRC_FROM_SECTIONS) ? SectionTableOffset(stub.bytes) : 0;
    PutLe32(envelope.data() + stub.headerOffset + SFX_CRC_FIELD_OFFSET,
            EnvelopeCrcOf(envelope, start, stub.headerOffset + SFX_CRC_FIELD_OFFSET));
  }
  return envelope;
}
