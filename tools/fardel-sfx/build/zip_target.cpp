// Placing the ZIP writer's records and data into the output file or the
// volumes of a spanned set (see zip_target.h).
#include "tools/fardel-sfx/build/zip_target.h"

#include <algorithm>
#include <limits>
#include <string>

#include "tools/fardel-sfx/shared/refuse.h"

ZipTarget SingleFileTarget(BuildOutput& output) {
  uint64_t unlimited = std::numeric_limits<uint64_t>::max();
  return ZipTarget{&output, unlimited, unlimited, 0, nullptr};
}

namespace {

[[noreturn]] void RefuseRecordSize(const ZipTarget& target, size_t size) {
  uint64_t capacity = VolumeCapacity(*target.set);
  std::string needed = std::to_string(size) + " bytes";
  if (target.disk == 0) {
    Refuse(EXIT_USAGE, "--volumes " + std::to_string(capacity) + " is too small: the first disk holds " +
                           std::to_string(capacity - target.fresh) + " bytes of stub and trailer and needs " +
                           needed + " more for the spanning signature and the first header");
  }
  Refuse(EXIT_USAGE, "--volumes " + std::to_string(capacity) + " is too small for a header of " + needed);
}

}  // namespace

ZipPlace PlaceRecord(ZipTarget& target, const std::vector<uint8_t>& record) {
  if (record.size() > target.room) {
    if (target.room == target.fresh) RefuseRecordSize(target, record.size());
    StartNextVolume(target);
    if (record.size() > target.room) RefuseRecordSize(target, record.size());
  }
  ZipPlace place{target.disk, target.file->position};
  WriteOutput(*target.file, record);
  target.room -= record.size();
  return place;
}

void KeepTogether(ZipTarget& target, uint64_t size) {
  if (target.set != nullptr && size > target.room && size <= VolumeCapacity(*target.set) && target.room != target.fresh) {
    StartNextVolume(target);
  }
}

void PlaceData(ZipTarget& target, const std::vector<uint8_t>& data) {
  size_t done = 0;
  while (done < data.size()) {
    if (target.room == 0) StartNextVolume(target);
    size_t part = size_t(std::min<uint64_t>(target.room, data.size() - done));
    WriteOutput(*target.file, data.data() + done, part);
    target.room -= part;
    done += part;
  }
}
