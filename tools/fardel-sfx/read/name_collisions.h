// Member names that are one name on Windows. The self-extractor writes
// every member under its own name; Windows drops the dots and blanks at
// the end of each component, passes over "." components and ignores case,
// so two names that differ only so reach one file, and the run stops at
// the second (message 43). The comparison is the program's own
// (archive/same_file.h), on each name as it unpacks under the code page in
// force. A folder met again by another spelling is one folder, and the
// members below both meet in it ("cfg/" and "CFG/run.bat"); two files of
// one name collide, and so do a file and a folder that a later (or
// earlier) member needs under the same name ("readme" and "README/x.txt").
//
// The builder refuses such names, and info and test report them: the ZIP
// data is sound, but the file cannot unpack on Windows as it is.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/fardel-sfx/read/member_walk.h"

// The exit code of info and test for a file whose records are sound but
// two of whose member names are one on Windows: it cannot unpack there as
// it is.
constexpr int EXIT_NAME_COLLISION = 7;

struct CollisionName {
  std::string name;   // UTF-8, as it unpacks
  bool folder;        // a folder entry (its name ends with "/")
};

enum class CollisionKind {
  SameFile,        // two files of one name
  FileAndFolder,   // a file where another member needs a folder, or the other way round
};

// A pair of colliding members, by their index in the list; first is the
// earlier member, second the one the run would stop at or that would be
// lost. Each member is the second of at most one pair.
struct NameCollision {
  size_t first;
  size_t second;
  CollisionKind kind;
};

// A walked member's name as it unpacks under the code page in force.
CollisionName UnpackedCollisionName(const ListedMember& member);

// A file's place in the collision finder's table of file keys.
struct CollisionFileSlot {
  uint32_t hash;    // of its key
  uint32_t index;   // the member's; EMPTY_FILE_SLOT when the slot is free
};
constexpr uint32_t EMPTY_FILE_SLOT = 0xFFFFFFFF;

// Finds the pairs member by member, keeping of each file no more than a
// short hash of its key and its index (the folders, far fewer, are kept
// whole): when a hash matches, the earlier member's name is asked for
// again, so that the pairs are exactly those of whole keys.
struct CollisionFinder {
  std::function<CollisionName(size_t)> nameOf;   // gives the name of the member of an earlier index again
  std::vector<CollisionFileSlot> files;   // the files' keys: an open table, a power of two in size, at most half full
  size_t fileCount = 0;   // the slots of files in use
  std::unordered_map<std::string, size_t> folders;   // each folder's key, with the first member that needs it
  std::string lastFolder;   // the deepest folder the last member that entered one entered, and all above it
  std::vector<NameCollision> collisions;   // the pairs so far, in the order of their second member
  size_t next = 0;   // the index of the next member
};

// Makes finder ready for the first member (index 0), with nameOf to give
// the name of a member of an earlier index again.
void StartCollisionFinder(CollisionFinder& finder, std::function<CollisionName(size_t)> nameOf);
// The next member, of index one more than the last; a pair it makes goes
// to the end of finder.collisions.
void AddCollisionName(CollisionFinder& finder, const CollisionName& name);

// The pairs, in the order of their second member.
std::vector<NameCollision> FindNameCollisions(const std::vector<CollisionName>& names);
// The same of walked members, each name made as the finder asks for it.
std::vector<NameCollision> FindNameCollisions(const std::vector<ListedMember>& members);

// The collision in words, of the two names as the caller shows them
// (quoted, escaped): "A and B are one file on Windows", or "A and B are
// a file and a folder of one name on Windows".
std::string CollisionText(const std::string& first, const std::string& second, CollisionKind kind);
