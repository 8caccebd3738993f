// Listing the members of a built file by walking its records from the
// start of the ZIP data, one after the other, as the self-extractor's
// unpacking run meets them; the central directory is never consulted.
// Every read is bounded by the file's size.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/fardel-sfx/shared/bounded_file.h"

struct ListedMember {
  uint64_t offset;        // of the local header
  std::string name;
  uint16_t flags;         // general purpose bits: 0 encrypted, 3 data descriptor, 11 UTF-8 name
  uint16_t method;
  uint16_t time;          // DOS time and date
  uint16_t date;
  uint32_t crc;
  uint32_t packedSize;
  uint32_t unpackedSize;
};

// A central directory file header as the walk passes it.
struct DirectoryRecord {
  uint64_t offset;        // of the record
  std::string name;
  uint32_t localOffset;   // the relative offset of local header it states
};

enum class WalkEnd {
  EndRecord,          // the end of central directory record
  CentralDirectory,   // spanned: the first central directory header ends the walk
  NextDisk,           // spanned: this volume ends and the next disk goes on
  Stopped,            // the run would stop here; see problem
};

struct MemberWalk {
  std::vector<ListedMember> members;
  WalkEnd end;
  uint64_t endOffset;     // where the walk ended
  std::string problem;    // why it stopped (Stopped only)
  std::vector<DirectoryRecord> directory;   // the central directory records passed
  uint32_t directoryOffset;   // the end record's offset of the central directory (EndRecord only)
};

// Takes each member as the walk meets it, before the walk judges it;
// false ends the walk there (Stopped, with no problem).
typedef std::function<bool(const ListedMember&)> MemberVisitor;
// Takes each central directory record the walk passes.
typedef std::function<void(const DirectoryRecord&)> RecordVisitor;

// What a walk hands its members and records to rather than keeping them,
// so that a walk of many members holds none of them.
struct WalkVisitor {
  MemberVisitor member;
  RecordVisitor record = nullptr;      // none: the records are passed over
  const BoundedFile* walked = nullptr;   // set by the walk: the file it reads, open until it ends
};

// Walks from start; spanned follows the rules of a spanned set's volume.
MemberWalk WalkMembers(const BoundedFile& file, uint64_t start, bool spanned, WalkVisitor* visit = nullptr);

// The name and flags of the member whose local header is at offset, read
// again as the walk read them; false when the file no longer holds them.
bool ReadLocalName(const BoundedFile& file, uint64_t offset, std::string* name, uint16_t* flags);
// The name and stated local header offset of the central directory
// record at offset, read again as the walk read them.
bool ReadDirectoryRecord(const BoundedFile& file, uint64_t offset, DirectoryRecord* record);
