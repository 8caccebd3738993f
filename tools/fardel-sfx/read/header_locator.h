// Finding the envelope header record in a stub image or a built file.
//
// The record is found by its 8-byte marker and decoded field by field from
// its 44 little-endian bytes. The builder, the inspector and the extract
// command share these functions.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "common/sfx_header.h"

// Offsets of every occurrence of the marker in data, in increasing order.
std::vector<size_t> FindMarkers(const uint8_t* data, size_t size);

// The record from its 44 file bytes, and back.
SfxHeaderRecord DecodeHeader(const uint8_t* bytes);
void EncodeHeader(const SfxHeaderRecord& record, uint8_t* bytes);

// Where a file's header is and what it holds.
struct LocatedHeader {
  bool found;               // a marker with 44 bytes of record behind it
  uint64_t offset;          // file offset of the first marker
  SfxHeaderRecord record;   // the record at that offset
};

// Reads the file at path in blocks and locates its first marker. Returns
// false when the file cannot be read; found tells whether a header is there.
bool LocateHeaderInFile(const std::string& path, LocatedHeader* located);
