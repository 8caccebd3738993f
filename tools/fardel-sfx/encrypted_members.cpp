// The encrypted-member scan (see encrypted_members.h): any member of the
// walk whose local header has bit 0 of its flags set.
#include "tools/fardel-sfx/encrypted_members.h"

#include "common/zip_format.h"
#include "tools/fardel-sfx/built_file_walk.h"

bool HasEncryptedMembers(const std::string& path, const SfxHeaderRecord& header, const SpannedSet* set) {
  BoundedFile file;
  if (!OpenBoundedFile(path, &file)) return false;
  BuiltFileWalk walked = WalkBuiltFile(file, header, set);
  CloseBoundedFile(file);
  for (const ListedMember& member : walked.walk.members) {
    if (member.flags & ZIP_FLAG_ENCRYPTED) return true;
  }
  return false;
}
