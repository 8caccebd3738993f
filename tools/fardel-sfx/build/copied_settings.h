// A --zip input that is itself a self-extractor: the build copies only
// its archive, and builds the new header and trailer from its own command
// line. So that the old file's folder, texts and flags are not lost
// without a word, the build names them on stderr, as the options that
// would give them again.
#pragma once

#include <stdint.h>

#include <string>

// Warns, naming zipPath, when the bytes in front of its archive (which
// starts at archiveStart) hold a header record whose trailer texts or
// flags set anything; silent for a plain archive and for a self-extractor
// built without settings.
void WarnOfUncopiedSettings(const std::string& zipPath, uint64_t archiveStart);
