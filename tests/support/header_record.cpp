// The tests' own reader of the header record (see header_record.h).
#include "support/header_record.h"

#include <stddef.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

// The record's fields lie in the file as the structure holds them on a
// little-endian host: 8 marker bytes, six 32-bit fields, 10 reserved
// bytes and the 16-bit mark, without padding.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the record is copied as it lies");
static_assert(offsetof(SfxHeaderRecord, EnvelopeCrc) == SFX_CRC_FIELD_OFFSET, "the CRC field");
static_assert(offsetof(SfxHeaderRecord, CompleteMark) + 2 == SFX_HEADER_SIZE, "no padding");

SfxHeaderRecord GetHeaderRecord(const uint8_t* bytes) {
  SfxHeaderRecord record;
  std::memcpy(&record, bytes, SFX_HEADER_SIZE);
  return record;
}

void PutHeaderRecord(const SfxHeaderRecord& record, uint8_t* bytes) { std::memcpy(bytes, &record, SFX_HEADER_SIZE); }

bool FindHeaderRecord(const std::vector<uint8_t>& file, SfxHeaderRecord* record) {
  static const uint8_t marker[SFX_MARKER_SIZE] = {SFX_MARKER_BYTES};
  auto at = std::search(file.begin(), file.end(), marker, marker + SFX_MARKER_SIZE);
  if (file.end() - at < static_cast<std::ptrdiff_t>(SFX_HEADER_SIZE)) return false;
  *record = GetHeaderRecord(&*at);
  return true;
}

bool ReadHeaderRecord(const std::string& path, SfxHeaderRecord* record) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FindHeaderRecord(file, record);
}
