// The member check of a build from a --zip archive (see
// copied_archive_check.h). The walk reads the finished file with bounded
// reads; the run is the test command's own.
#include "tools/fardel-sfx/build/copied_archive_check.h"

#include <cstdio>

#include "common/zip_format.h"
#include "tools/fardel-sfx/shared/bounded_file.h"
#include "tools/fardel-sfx/read/directory_match.h"
#include "tools/fardel-sfx/unpack/extract_command.h"
#include "tools/fardel-sfx/read/header_locator.h"
#include "tools/fardel-sfx/read/member_walk.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

[[noreturn]] void RefuseCopy(const std::string& zipPath, const std::string& problem) {
  RefuseFile(EXIT_UNSUPPORTED, zipPath, problem);
}

// The walk from ZipStart; refuses one that stops or that the central
// directory disagrees with.
MemberWalk CheckedWalk(const std::string& path, const std::string& zipPath) {
  LocatedHeader located;
  BoundedFile file;
  if (!LocateHeaderInFile(path, &located) || !located.found || !OpenBoundedFile(path, &file)) {
    RefuseFile(EXIT_UNREADABLE, path, "cannot be read back");
  }
  MemberWalk walk = WalkMembers(file, located.record.ZipStart, false);
  CloseBoundedFile(file);
  if (walk.end != WalkEnd::EndRecord) RefuseCopy(zipPath, "the self-extractor would stop: " + walk.problem);
  std::string mismatch = DirectoryMismatch(walk);
  if (!mismatch.empty()) RefuseCopy(zipPath, "its local headers and central directory disagree: " + mismatch);
  return walk;
}

size_t EncryptedCount(const MemberWalk& walk) {
  size_t count = 0;
  for (const ListedMember& member : walk.members) count += (member.flags & ZIP_FLAG_ENCRYPTED) ? 1 : 0;
  return count;
}

}  // namespace

void CheckCopiedArchive(const std::string& path, const std::string& zipPath, const std::string& password) {
  MemberWalk walk = CheckedWalk(path, zipPath);
  size_t encrypted = EncryptedCount(walk);
  if (encrypted != 0 && password.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "fardel-sfx: %s: %zu of %zu members are encrypted and no --password-file was given: the records "
                 "were checked, the members' data was not\n",
                 PrintableText(zipPath).c_str(), encrypted, walk.members.size());
    return;
  }
  std::string stopText;
  if (!TestUnpacksEveryMember(path, password, &stopText)) {
    RefuseCopy(zipPath, "the self-extractor would stop: " + stopText);
  }
}
