// Writing a ZIP archive from files and folders: local headers that always
// carry the real CRC-32 and sizes (no data descriptors), member data
// stored or deflated, the central directory and the end record. Offsets
// count from the start of the output file, which already holds the stub
// image and the trailer.
#pragma once

#include <vector>

#include "tools/fardel-sfx/file_io.h"
#include "tools/fardel-sfx/member_scan.h"
#include "tools/fardel-sfx/zip_layout.h"

// Appends the archive of members to output at its current position.
// level 0 stores every member; a member that deflate does not shrink is
// stored at any level.
ZipLayout WriteZipFromMembers(BuildOutput& output, const std::vector<MemberSource>& members, int level);
