// The members of a built file as the unpacking run meets them, for the
// commands that look at them without unpacking: the walk of its records
// from ZipStart, or, for a spanned set, of its first .ZIP volume beside
// the file, or across the disks of a set given as its folder (set_listing.h).
#pragma once

#include <string>

#include "common/sfx_header.h"
#include "tools/fardel-sfx/shared/bounded_file.h"
#include "tools/fardel-sfx/read/member_walk.h"
#include "tools/fardel-sfx/unpack/spanned_input.h"

struct BuiltFileWalk {
  std::string walkedPath;   // the file the members were read from; empty when none was found
  MemberWalk walk;
};

// Walks the members of file, whose header record is header; set is the
// set the file was given as, or null. The volumes of a set running out
// before its central directory stop the walk: a disk is missing. With a
// visitor, the members go to it (member_walk.h).
BuiltFileWalk WalkBuiltFile(const BoundedFile& file, const SfxHeaderRecord& header, const SpannedSet* set,
                            WalkVisitor* visit = nullptr);
