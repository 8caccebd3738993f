// Whether the members that a walk of the local headers finds are the ones
// the central directory lists. The self-extractor unpacks what the walk
// finds and never reads the directory; every other ZIP reader lists and
// unpacks what the directory says. When the two differ, a member can be
// unpacked that no listing shows (or be listed and never unpacked), so
// the tool counts such a file as damaged.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/fardel-sfx/read/member_walk.h"

// Where the walk met each member's local header and each directory
// record, in the walk's order: all a comparison needs to keep of a walk
// that does not keep its members, their names being read again.
struct WalkPlaces {
  std::vector<uint64_t> members;
  std::vector<uint64_t> records;
};

// The names of a walk's members and its records, by index in the walk's
// order, as the comparison asks for them.
struct WalkNames {
  std::function<std::string(size_t)> member;
  std::function<DirectoryRecord(size_t)> record;
};

// The first difference, in words: a member of the walk that no directory
// record names at its offset, or else a directory record for which the
// walk found no member. Empty when the two agree, and when the walk did
// not reach the end record (it stopped, or it is a spanned volume).
//
// The directory's offsets may count from elsewhere than the file's start
// (data put in front of a plain archive); where the walk met the first
// directory record, against where the end record says the directory
// starts, gives the shift. walk gives how the walk ended.
std::string DirectoryMismatch(const WalkPlaces& places, const WalkNames& names, const MemberWalk& walk);

// The same of a walk that kept its members and records.
std::string DirectoryMismatch(const MemberWalk& walk);

// The same of a walk of file, its names read again from the file.
std::string DirectoryMismatchInFile(const BoundedFile& file, const WalkPlaces& places, const MemberWalk& walk);

// The same of a walk of file that kept its members (walk.members) but
// only the offsets of its records (records), whose names are read again.
std::string DirectoryMismatchOfRecordsInFile(const BoundedFile& file, const std::vector<uint64_t>& records,
                                             const MemberWalk& walk);
