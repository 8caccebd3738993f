// Whether a self-extractor's archive holds encrypted members, found by
// walking its local headers from the ZIP start, so that the extract and
// test commands know to ask for a password before the run.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// The scan reads the file in windows of this many bytes: a few dozen reads
// for an archive of a few megabytes, and less memory than the run after it
// holds, so that the scan does not raise the tool's peak.
constexpr size_t SCAN_WINDOW_SIZE = 32 * 1024;

bool HasEncryptedMembers(const std::string& path, uint32_t zipStart);
