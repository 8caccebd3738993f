// The walk of a built file's members (see built_file_walk.h).
#include "tools/fardel-sfx/unpack/built_file_walk.h"

#include "common/volume_names.h"
#include "tools/fardel-sfx/unpack/set_listing.h"

namespace {

// The .ZIP volume file of the same name beside path.
std::string ZipVolumeBeside(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t stop = path.rfind('.');
  // A dot counts only behind the last slash: "out.d/setup" has its dot at 3 and its slash at 5 and
  // stays whole, while "out.d/setup.exe" is cut at 11.
  bool hasExtension = stop != std::string::npos && (slash == std::string::npos || stop > slash);
  return (hasExtension ? path.substr(0, stop) : path) + VOLUME_ZIP_EXTENSION;
}

// A set's volumes read one after the other: running out of them before the
// central directory means a disk is missing.
BuiltFileWalk WalkSetMembers(const SpannedSet& set, const SfxHeaderRecord& header, WalkVisitor* visit) {
  bool exeVolumes = (header.Flags & SFX_FLAG_EXE_VOLUMES) != 0;
  BuiltFileWalk result{};
  BoundedFile joined;
  uint32_t disks;
  if (!OpenJoinedVolumes(set, exeVolumes, &joined, &disks)) {
    // Even here walkedPath is filled, so the failure shows in walk.end and not in an empty path.
    result.walkedPath = SetVolumeFile(set, 1, exeVolumes);
    result.walk = MemberWalk{{}, WalkEnd::Stopped, 0, "disk 1 has no volume file " + result.walkedPath, {}, 0};
    return result;
  }
  result.walkedPath = joined.path;
  // Only an .exe first volume has bytes to skip before its records; .ZIP volumes are walked from
  // offset 0.
  result.walk = WalkMembers(joined, exeVolumes ? header.ZipStart : 0, true, visit);
  CloseBoundedFile(joined);
  // All volumes are already joined, so NextDisk here means that none is left; every other end is
  // passed on unchanged.
  if (result.walk.end != WalkEnd::NextDisk) return result;
  result.walk.end = WalkEnd::Stopped;
  result.walk.problem = "the volumes end before the central directory: the disk after " +
                        SetDiskFolder(set, disks) + " is missing";
  return result;
}

}  // namespace

// The caller keeps ownership of file, which stays open; only volumes opened here are closed.
BuiltFileWalk WalkBuiltFile(const BoundedFile& file, const SfxHeaderRecord& header, const SpannedSet* set,
                            WalkVisitor* visit) {
  bool spanned = (header.Flags & SFX_FLAG_SPANNED) != 0;
  if (spanned && set != nullptr) return WalkSetMembers(*set, header, visit);
  BuiltFileWalk result{};
  if (!spanned || (header.Flags & SFX_FLAG_EXE_VOLUMES)) {
    result.walkedPath = file.path;
    result.walk = WalkMembers(file, header.ZipStart, spanned, visit);
    return result;
  }
  BoundedFile volume;
  // Without that volume the visitor is never called and walkedPath stays empty, which callers must
  // check before relying on walk.
  if (!OpenBoundedFile(ZipVolumeBeside(file.path), &volume)) return result;
  result.walkedPath = volume.path;
  result.walk = WalkMembers(volume, 0, true, visit);
  CloseBoundedFile(volume);
  return result;
}
