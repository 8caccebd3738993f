// The walk of the test command's checks (see walk_checks.h). The names
// that collide are read again from the walked file, which is open while
// the walk goes on: the collision finder asks for them as it meets each
// member, and the pairs are put in words when it finds them.
#include "tools/fardel-sfx/unpack/walk_checks.h"

#include "common/zip_format.h"
#include "tools/fardel-sfx/read/directory_match.h"
#include "tools/fardel-sfx/read/name_collisions.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/unpack/built_file_walk.h"

namespace {

struct Checking {
  WalkVisitor visitor;
  WalkPlaces places;
  WalkChecks checks;
};

// The member of index as the collision finder takes it, read again from
// the walked file (a second window: the walk's own stays where it reads).
CollisionName NameAgain(const Checking& checking, size_t index) {
  BoundedFile again = SecondWindow(*checking.visitor.walked);
  ListedMember member{};
  ReadLocalName(again, checking.places.members[index], &member.name, &member.flags);
  return UnpackedCollisionName(member);
}

}  // namespace

WalkChecks CheckWalkedMembers(const std::string& path, const SfxHeaderRecord& header, const SpannedSet* set) {
  BoundedFile file;
  if (!OpenBoundedFile(path, &file)) return WalkChecks{};
  Checking checking;
  CollisionFinder finder;
  StartCollisionFinder(finder, [&checking](size_t index) { return NameAgain(checking, index); });
  checking.visitor.member = [&checking, &finder](const ListedMember& member) {
    checking.places.members.push_back(member.offset);
    if (member.flags & ZIP_FLAG_ENCRYPTED) checking.checks.encrypted = true;
    CollisionName name = UnpackedCollisionName(member);
    size_t found = finder.collisions.size();
    AddCollisionName(finder, name);
    if (finder.collisions.size() != found) {
      const NameCollision& pair = finder.collisions.back();
      checking.checks.collisions.push_back(
          CollisionText(QuotedText(NameAgain(checking, pair.first).name), QuotedText(name.name), pair.kind));
    }
    return true;
  };
  checking.visitor.record = [&checking](const DirectoryRecord& record) {
    checking.places.records.push_back(record.offset);
  };
  BuiltFileWalk walked = WalkBuiltFile(file, header, set, &checking.visitor);
  if (set == nullptr) checking.checks.directoryMismatch = DirectoryMismatchInFile(file, checking.places, walked.walk);
  CloseBoundedFile(file);
  return checking.checks;
}
