// What the test command learns from the walk of a built file's records,
// beside its run of the file: whether a member is encrypted (to ask for a
// password before the run), whether the central directory lists the
// members the walk finds (directory_match.h), and the pairs of member
// names that are one on Windows (name_collisions.h). One walk serves all
// three, and keeps of each member only its offset, a few bits and a
// hash of its name's key, so that its memory stays small however many
// members the file holds; a name is read again from the file when a
// check needs it whole.
#pragma once

#include <string>
#include <vector>

#include "common/sfx_header.h"
#include "tools/fardel-sfx/unpack/spanned_input.h"

struct WalkChecks {
  bool encrypted = false;             // a member's local header has bit 0 of its flags set
  std::string directoryMismatch;      // the first difference, or empty (always, for a set)
  std::vector<std::string> collisions;   // each pair in words, its names quoted
};

// The checks of the file at path, whose header record is header, given
// as set (or null). A file that cannot be opened gives none. A set's
// directory, on its last disk, counts offsets in each disk's volume file,
// and is not compared.
WalkChecks CheckWalkedMembers(const std::string& path, const SfxHeaderRecord& header, const SpannedSet* set);
