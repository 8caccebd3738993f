// The header record of a self-extracting file as the tests read and write
// it, without the tool: its 44 bytes, and the record at a file's first
// marker, put in force the way the tool's test and extract commands find
// it. Used by the core's tests and the fuzz targets, which link nothing of
// the tool.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "common/sfx_header.h"

// The record's 44 bytes, little-endian in the order of its fields, and
// back.
SfxHeaderRecord GetHeaderRecord(const uint8_t* bytes);
void PutHeaderRecord(const SfxHeaderRecord& record, uint8_t* bytes);

// The record at the file's first marker; false when the file cannot be
// read or holds no marker with a whole record behind it.
bool FindHeaderRecord(const std::vector<uint8_t>& file, SfxHeaderRecord* record);
bool ReadHeaderRecord(const std::string& path, SfxHeaderRecord* record);
