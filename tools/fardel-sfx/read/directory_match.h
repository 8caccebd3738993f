// Whether the members that a walk of the local headers finds are the ones
// the central directory lists. The self-extractor unpacks what the walk
// finds and never reads the directory; every other ZIP reader lists and
// unpacks what the directory says. When the two differ, a member can be
// unpacked that no listing shows (or be listed and never unpacked), so
// the tool counts such a file as damaged.
#pragma once

#include <string>

#include "tools/fardel-sfx/read/member_walk.h"

// The first difference, in words: a member of the walk that no directory
// record names at its offset, or else a directory record for which the
// walk found no member. Empty when the two agree, and when the walk did
// not reach the end record (it stopped, or it is a spanned volume).
//
// The directory's offsets may count from elsewhere than the file's start
// (data put in front of a plain archive); where the walk met the first
// directory record, against where the end record says the directory
// starts, gives the shift.
std::string DirectoryMismatch(const MemberWalk& walk);

// Walks the file at path from start (not spanned) and gives the first
// difference as above; a file that cannot be opened gives none.
std::string DirectoryMismatchOfFile(const std::string& path, uint64_t start);
