// The comparison of a walk with the central directory (see
// directory_match.h). Members and records are paired by name and local
// header offset, each record at most once, so that a name given twice in
// one and once in the other is a difference too.
//
// The walk's members lie at distinct, rising offsets, so a record's
// offset names at most one member, found by a binary search; then the
// names are compared. Of the memory, a member costs its offset and two
// bits: read from the file, the names come through two windows, one on
// the directory and one on the local headers, so that a directory in the
// members' order is read front to back in both places.
//
// The first difference: a member that no record names; else the first
// record whose place (name and offset) more records name than members
// hold, which is also the first of the records naming that place.
#include "tools/fardel-sfx/read/directory_match.h"

#include <algorithm>
#include <limits>

namespace {

constexpr size_t NO_MEMBER = std::numeric_limits<size_t>::max();

struct Pairing {
  const WalkPlaces& places;
  const WalkNames& names;
  int64_t shift;      // added to a record's stated offset
  size_t next = 0;    // the member after the last one paired: the next record's, in a directory in order
};

uint64_t PlaceOf(const Pairing& pairing, const DirectoryRecord& record) {
  return uint64_t(int64_t(record.localOffset) + pairing.shift);
}

// The member whose local header is at place, or NO_MEMBER.
size_t MemberAt(const Pairing& pairing, uint64_t place) {
  const std::vector<uint64_t>& members = pairing.places.members;
  if (pairing.next < members.size() && members[pairing.next] == place) return pairing.next;
  auto found = std::lower_bound(members.begin(), members.end(), place);
  return found != members.end() && *found == place ? size_t(found - members.begin()) : NO_MEMBER;
}

// The member the record names, by offset and name; NO_MEMBER when none.
size_t PairedMember(Pairing& pairing, const DirectoryRecord& record) {
  size_t member = MemberAt(pairing, PlaceOf(pairing, record));
  if (member == NO_MEMBER || pairing.names.member(member) != record.name) return NO_MEMBER;
  pairing.next = member + 1;
  return member;
}

// The first record that pairs with a member of twice (one that more than
// one record names); records.size() when none does.
size_t FirstRecordOfTwice(Pairing& pairing, const std::vector<bool>& twice) {
  for (size_t index = 0; index < pairing.places.records.size(); ++index) {
    size_t member = PairedMember(pairing, pairing.names.record(index));
    if (member != NO_MEMBER && twice[member]) return index;
  }
  return pairing.places.records.size();
}

}  // namespace

std::string DirectoryMismatch(const WalkPlaces& places, const WalkNames& names, const MemberWalk& walk) {
  if (walk.end != WalkEnd::EndRecord) return "";
  uint64_t directoryAt = places.records.empty() ? walk.endOffset : places.records.front();
  Pairing pairing{places, names, int64_t(directoryAt) - int64_t(walk.directoryOffset)};
  size_t records = places.records.size();
  std::vector<bool> listed(places.members.size());
  std::vector<bool> twice(places.members.size());
  bool anyTwice = false;
  size_t firstUnpaired = records;
  for (size_t index = 0; index < records; ++index) {
    size_t member = PairedMember(pairing, names.record(index));
    if (member == NO_MEMBER) {
      firstUnpaired = std::min(firstUnpaired, index);
    } else if (listed[member]) {
      twice[member] = anyTwice = true;
    } else {
      listed[member] = true;
    }
  }
  for (size_t member = 0; member < places.members.size(); ++member) {
    if (listed[member]) continue;
    return "member " + names.member(member) + " at offset " + std::to_string(places.members[member]) +
           " has no central directory record";
  }
  if (anyTwice) firstUnpaired = std::min(firstUnpaired, FirstRecordOfTwice(pairing, twice));
  if (firstUnpaired == records) return "";
  DirectoryRecord record = names.record(firstUnpaired);
  return "the central directory lists " + record.name + " at offset " + std::to_string(PlaceOf(pairing, record)) +
         ", where the walk found no such member";
}

std::string DirectoryMismatch(const MemberWalk& walk) {
  WalkPlaces places;
  for (const ListedMember& member : walk.members) places.members.push_back(member.offset);
  for (const DirectoryRecord& record : walk.directory) places.records.push_back(record.offset);
  WalkNames names{[&walk](size_t index) { return walk.members[index].name; },
                  [&walk](size_t index) { return walk.directory[index]; }};
  return DirectoryMismatch(places, names, walk);
}

namespace {

// A name the file no longer holds reads as empty: the file changed after
// its walk. The records are read through a window of their own.
std::function<DirectoryRecord(size_t)> RecordsReadAgain(const BoundedFile& directory, const WalkPlaces& places) {
  return [&directory, &places](size_t index) {
    DirectoryRecord record{};
    if (!ReadDirectoryRecord(directory, places.records[index], &record)) record = DirectoryRecord{};
    return record;
  };
}

}  // namespace

std::string DirectoryMismatchInFile(const BoundedFile& file, const WalkPlaces& places, const MemberWalk& walk) {
  BoundedFile directory = SecondWindow(file);
  WalkNames names{[&file, &places](size_t index) {
                    std::string name;
                    uint16_t flags;
                    if (!ReadLocalName(file, places.members[index], &name, &flags)) name.clear();
                    return name;
                  },
                  RecordsReadAgain(directory, places)};
  return DirectoryMismatch(places, names, walk);
}

std::string DirectoryMismatchOfRecordsInFile(const BoundedFile& file, const std::vector<uint64_t>& records,
                                             const MemberWalk& walk) {
  WalkPlaces places{{}, records};
  for (const ListedMember& member : walk.members) places.members.push_back(member.offset);
  BoundedFile directory = SecondWindow(file);
  WalkNames names{[&walk](size_t index) { return walk.members[index].name; }, RecordsReadAgain(directory, places)};
  return DirectoryMismatch(places, names, walk);
}
