// Whether a self-extractor's archive holds encrypted members, found by
// walking its local headers from the ZIP start, so that the extract and
// test commands know to ask for a password before the run.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// The scan reads the file in windows of this many bytes.
constexpr size_t SCAN_WINDOW_SIZE = 64 * 1024;

bool HasEncryptedMembers(const std::string& path, uint32_t zipStart);
