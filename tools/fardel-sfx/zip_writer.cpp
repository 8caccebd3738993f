// The ZIP writer of the build command. Each member is read whole, its
// CRC-32 taken, compressed if that pays, encrypted when a password is
// given, and written behind its local header; its central directory
// record is kept until all data is out.
#include "tools/fardel-sfx/zip_writer.h"

#include <zlib.h>

#include "tools/fardel-sfx/build_progress.h"
#include "tools/fardel-sfx/byte_order.h"
#include "tools/fardel-sfx/dos_time.h"
#include "tools/fardel-sfx/member_deflate.h"
#include "tools/fardel-sfx/member_encryption.h"
#include "tools/fardel-sfx/refuse.h"
#include "tools/fardel-sfx/zip_format.h"

namespace {

// The fields a member's local header and central record have in common.
struct MemberRecord {
  uint16_t flags;
  uint16_t method;
  DosDateTime time;
  uint32_t crc;
  uint32_t packedSize;
  uint32_t unpackedSize;
  uint16_t nameLength;
};

// From the version needed to the extra field length: the same bytes in
// the local header and, behind "version made by", in the central record.
void AppendCommonFields(std::vector<uint8_t>& out, const MemberRecord& record) {
  AppendLe16(out, ZIP_VERSION_NEEDED);
  AppendLe16(out, record.flags);   // no data descriptors, ever
  AppendLe16(out, record.method);
  AppendLe16(out, record.time.time);
  AppendLe16(out, record.time.date);
  AppendLe32(out, record.crc);
  AppendLe32(out, record.packedSize);
  AppendLe32(out, record.unpackedSize);
  AppendLe16(out, record.nameLength);
  AppendLe16(out, 0);   // extra field length
}

// The local header with the name; an encrypted member's 12-byte
// encryption header is moved here from the data, so that the two lie on
// one volume, as the self-extractor reads them.
std::vector<uint8_t> LocalHeader(const MemberRecord& record, const std::string& name, std::vector<uint8_t>& stored) {
  std::vector<uint8_t> header;
  AppendLe32(header, ZIP_LOCAL_HEADER_SIGNATURE);
  AppendCommonFields(header, record);
  header.insert(header.end(), name.begin(), name.end());
  if (record.flags & ZIP_FLAG_ENCRYPTED) {
    header.insert(header.end(), stored.begin(), stored.begin() + ENCRYPTION_HEADER_SIZE);
    stored.erase(stored.begin(), stored.begin() + ENCRYPTION_HEADER_SIZE);
  }
  return header;
}

std::vector<uint8_t> CentralRecord(const MemberRecord& record, const MemberSource& member, ZipPlace local) {
  std::vector<uint8_t> directory;
  AppendLe32(directory, ZIP_CENTRAL_HEADER_SIGNATURE);
  AppendLe16(directory, ZIP_VERSION_MADE_BY);
  AppendCommonFields(directory, record);
  AppendLe16(directory, 0);   // comment length
  AppendLe16(directory, local.disk);
  AppendLe16(directory, 0);   // internal attributes
  uint32_t attributes = member.mode << ZIP_UNIX_MODE_SHIFT;
  if (member.directory) attributes |= ZIP_DOS_DIRECTORY_ATTRIBUTE;
  AppendLe32(directory, attributes);
  AppendLe32(directory, uint32_t(local.offset));
  directory.insert(directory.end(), member.name.begin(), member.name.end());
  return directory;
}

// Where the central directory went, for the end record.
struct DirectoryPlace {
  ZipPlace start;          // of its first record
  uint16_t lastDisk;       // the volume the end record lies on
  uint32_t entriesOnLastDisk;
  uint32_t size;
};

std::vector<uint8_t> EndRecord(uint32_t members, const DirectoryPlace& directory) {
  std::vector<uint8_t> record;
  AppendLe32(record, ZIP_END_RECORD_SIGNATURE);
  AppendLe16(record, directory.lastDisk);
  AppendLe16(record, directory.start.disk);
  AppendLe16(record, uint16_t(directory.entriesOnLastDisk));
  AppendLe16(record, uint16_t(members));
  AppendLe32(record, directory.size);
  AppendLe32(record, uint32_t(directory.start.offset));
  AppendLe16(record, 0);   // comment length
  return record;
}

std::vector<uint8_t> ReadMemberData(const MemberSource& member) {
  if (member.directory) return {};
  std::vector<uint8_t> data = ReadInputFile(member.path);
  CheckZipOffset(data.size());
  return data;
}

// The member's data as stored: deflated when that pays, then encrypted.
// Folders carry no data and stay unencrypted.
MemberRecord CodeMember(const MemberSource& member, const std::vector<uint8_t>& data,
                        const ZipWriterSettings& settings, std::vector<uint8_t>* stored) {
  bool deflated = DeflateMember(data, settings.level, stored);
  if (!deflated) *stored = data;
  MemberRecord record{0, deflated ? ZIP_METHOD_DEFLATED : ZIP_METHOD_STORED, ToDosDateTime(member.modified),
                      uint32_t(crc32(0L, data.data(), uInt(data.size()))), 0, uint32_t(data.size()),
                      uint16_t(member.name.size())};
  if (!settings.password.empty() && !member.directory) {
    *stored = EncryptMember(settings.password, *stored, CheckByteOf(record.crc));
    record.flags |= ZIP_FLAG_ENCRYPTED;
  }
  record.packedSize = uint32_t(stored->size());
  return record;
}

// Places record; the first record of a spanned archive takes the
// spanning signature in front of it, so that the first disk must hold
// both. Gives the place of record itself.
ZipPlace PlaceFirstOrLater(ZipTarget& target, std::vector<uint8_t> record, bool& first) {
  size_t prefix = 0;
  if (first && target.set != nullptr) {
    std::vector<uint8_t> signature;
    AppendLe32(signature, ZIP_SPANNING_SIGNATURE);
    record.insert(record.begin(), signature.begin(), signature.end());
    prefix = signature.size();
  }
  first = false;
  ZipPlace place = PlaceRecord(target, record);
  place.offset += prefix;
  return place;
}

uint64_t DirectorySize(const std::vector<std::vector<uint8_t>>& directory) {
  uint64_t size = 0;
  for (const std::vector<uint8_t>& record : directory) size += record.size();
  return size;
}

DirectoryPlace PlaceDirectory(ZipTarget& target, const std::vector<std::vector<uint8_t>>& directory, bool& first) {
  DirectoryPlace place{{target.disk, target.file->position}, target.disk, 0, 0};
  for (size_t index = 0; index < directory.size(); ++index) {
    ZipPlace at = PlaceFirstOrLater(target, directory[index], first);
    if (index == 0) place.start = at;
    if (at.disk != place.lastDisk) place.entriesOnLastDisk = 0;
    place.lastDisk = at.disk;
    place.entriesOnLastDisk += 1;
    place.size += uint32_t(directory[index].size());
  }
  return place;
}

// The end record lies whole on the last disk; when it starts a disk of its
// own, that disk holds no central directory entries.
ZipPlace PlaceEndRecord(ZipTarget& target, uint32_t members, DirectoryPlace place, bool& first) {
  KeepTogether(target, END_RECORD_TOTAL_SIZE);
  if (target.disk != place.lastDisk) {
    place.lastDisk = target.disk;
    place.entriesOnLastDisk = 0;
  }
  return PlaceFirstOrLater(target, EndRecord(members, place), first);
}

}  // namespace

ZipLayout WriteZipFromMembers(ZipTarget& target, const std::vector<MemberSource>& members,
                              const ZipWriterSettings& settings) {
  if (members.size() >= ZIP64_COUNT_MARK) {
    Refuse(EXIT_UNSUPPORTED, "more than " + std::to_string(ZIP64_COUNT_MARK - 1) + " members: ZIP64 is not supported");
  }
  ZipLayout layout{};
  std::vector<std::vector<uint8_t>> directory;
  std::vector<uint8_t> stored;
  bool first = true;
  for (const MemberSource& member : members) {
    std::vector<uint8_t> data = ReadMemberData(member);
    MemberRecord record = CodeMember(member, data, settings, &stored);
    std::vector<uint8_t> header = LocalHeader(record, member.name, stored);
    if (target.set == nullptr) CheckZipOffset(target.file->position + header.size() + stored.size());
    ZipPlace local = PlaceFirstOrLater(target, header, first);
    PlaceData(target, stored);
    directory.push_back(CentralRecord(record, member, local));
    layout.members += 1;
    layout.folders += member.directory ? 1 : 0;
    layout.unpackedBytes += data.size();
    layout.packedBytes += record.packedSize;
    AdvanceProgress(data.size());
  }
  uint64_t directorySize = DirectorySize(directory);
  if (target.set == nullptr) CheckZipOffset(target.file->position + directorySize + END_RECORD_TOTAL_SIZE);
  // The central directory stays on one disk with the end record whenever
  // the two fit on one: it starts the next disk rather than split.
  KeepTogether(target, directorySize + END_RECORD_TOTAL_SIZE);
  DirectoryPlace place = PlaceDirectory(target, directory, first);
  ZipPlace endAt = PlaceEndRecord(target, layout.members, place, first);
  layout.endRecordOffset = uint32_t(endAt.offset);
  return layout;
}
