// Writing a ZIP archive from files and folders: local headers that always
// carry the real CRC-32 and sizes (no data descriptors), member data
// stored or deflated and, with a password, encrypted, the central
// directory and the end record. Offsets count from the start of the
// volume file they lie in: for a single output file, which already holds
// the stub image and the trailer, from the start of that file.
#pragma once

#include <string>
#include <vector>

#include "tools/fardel-sfx/build/member_scan.h"
#include "tools/fardel-sfx/build/zip_layout.h"
#include "tools/fardel-sfx/build/zip_target.h"

struct ZipWriterSettings {
  int level;              // 0 stores every member
  std::string password;   // non-empty: every file member is encrypted
  unsigned threads;       // that compress (1: the writer's own); the output is the same for any
};

// Appends the archive of members to target. A member that deflate does
// not shrink is stored at any level. A spanned target's data starts with
// the spanning signature, and its records carry volume numbers.
ZipLayout WriteZipFromMembers(ZipTarget& target, const std::vector<MemberSource>& members,
                              const ZipWriterSettings& settings);
