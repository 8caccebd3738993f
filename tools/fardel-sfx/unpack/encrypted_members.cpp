// The encrypted-member scan (see encrypted_members.h): the walk ends at
// the first member whose local header has bit 0 of its flags set, and
// keeps none of the members before it.
#include "tools/fardel-sfx/unpack/encrypted_members.h"

#include "common/zip_format.h"
#include "tools/fardel-sfx/unpack/built_file_walk.h"

bool HasEncryptedMembers(const std::string& path, const SfxHeaderRecord& header, const SpannedSet* set) {
  BoundedFile file;
  if (!OpenBoundedFile(path, &file)) return false;
  bool encrypted = false;
  WalkVisitor look{[&encrypted](const ListedMember& member) {
    encrypted = (member.flags & ZIP_FLAG_ENCRYPTED) != 0;
    return !encrypted;
  }};
  WalkBuiltFile(file, header, set, &look);
  CloseBoundedFile(file);
  return encrypted;
}
