// Whether a self-extractor's archive holds encrypted members, so that the
// extract command knows to ask for a password before the run (test learns
// it from the walk of its checks, walk_checks.h): the members are those
// the unpacking run meets, found by the record walk of the commands that
// look without unpacking (built_file_walk.h), which stops where the run
// would stop.
#pragma once

#include <string>

#include "common/sfx_header.h"
#include "tools/fardel-sfx/unpack/spanned_input.h"

// The file whose header record is header, given as set (or null);
// false when the file cannot be opened.
bool HasEncryptedMembers(const std::string& path, const SfxHeaderRecord& header, const SpannedSet* set);
