// Whether a self-extractor's archive holds encrypted members, found by
// walking its local headers from the ZIP start, so that the extract and
// test commands know to ask for a password before the run.
#pragma once

#include <stdint.h>

#include <string>

bool HasEncryptedMembers(const std::string& path, uint32_t zipStart);
