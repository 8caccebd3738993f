// The comparison of a walk with the central directory (see
// directory_match.h). Members and records are paired by name and local
// header offset, each record at most once, so that a name given twice in
// one and once in the other is a difference too.
#include "tools/fardel-sfx/read/directory_match.h"

#include <map>
#include <utility>

namespace {

using Place = std::pair<std::string, uint64_t>;   // name, local header offset

}  // namespace

std::string DirectoryMismatch(const MemberWalk& walk) {
  if (walk.end != WalkEnd::EndRecord) return "";
  uint64_t directoryAt = walk.directory.empty() ? walk.endOffset : walk.directory.front().offset;
  int64_t shift = int64_t(directoryAt) - int64_t(walk.directoryOffset);
  auto placeOf = [shift](const DirectoryRecord& record) {
    return Place{record.name, uint64_t(int64_t(record.localOffset) + shift)};
  };
  std::map<Place, int> listed;
  for (const DirectoryRecord& record : walk.directory) ++listed[placeOf(record)];
  for (const ListedMember& member : walk.members) {
    auto found = listed.find({member.name, member.offset});
    if (found == listed.end() || found->second == 0) {
      return "member " + member.name + " at offset " + std::to_string(member.offset) +
             " has no central directory record";
    }
    --found->second;
  }
  for (const DirectoryRecord& record : walk.directory) {
    Place place = placeOf(record);
    if (listed[place] > 0) {
      return "the central directory lists " + place.first + " at offset " + std::to_string(place.second) +
             ", where the walk found no such member";
    }
  }
  return "";
}

std::string DirectoryMismatchOfFile(const std::string& path, uint64_t start) {
  BoundedFile file;
  if (!OpenBoundedFile(path, &file)) return "";
  std::string mismatch = DirectoryMismatch(WalkMembers(file, start, false));
  CloseBoundedFile(file);
  return mismatch;
}
