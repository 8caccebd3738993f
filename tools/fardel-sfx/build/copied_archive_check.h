// The last step of a build from a --zip archive: the finished file is
// checked as "fardel-sfx test" checks one, before the build counts as
// done, so that it never reports a self-extractor that would not unpack.
//
// The records are walked from ZipStart as the stub walks them and compared
// with the central directory; then every member is unpacked, writing
// nothing, and its CRC-32 compared. Encrypted members need the password:
// without one only the records are checked, and a note on stderr says that
// the members' data was not.
#pragma once

#include <string>

// Refuses (EXIT_UNSUPPORTED), naming zipPath, a built file at path whose
// walk stops, whose walk and central directory disagree, or whose run
// would stop (with the program's message).
void CheckCopiedArchive(const std::string& path, const std::string& zipPath, const std::string& password);
