// The ZIP writer of the build command. Each member's data is read and
// coded first (member_coder.h: on the build's threads, ahead of the
// writer), so that its local header can carry the CRC-32 and sizes; the
// header goes out, then the data piece by piece, encrypted when a
// password is given. Its central directory record is kept until all data
// is out.
#include "tools/fardel-sfx/build/zip_writer.h"

#include "common/zip_format.h"
#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/shared/dos_time.h"
#include "tools/fardel-sfx/build/member_coder.h"
#include "tools/fardel-sfx/build/member_data.h"
#include "tools/fardel-sfx/build/member_encryption.h"
#include "tools/fardel-sfx/shared/member_names.h"
#include "tools/fardel-sfx/shared/refuse.h"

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
  AppendLe16(out, record.flags);   // no data descriptors, ever; bit 11 for a UTF-8 name
  AppendLe16(out, record.method);
  AppendLe16(out, record.time.time);
  AppendLe16(out, record.time.date);
  AppendLe32(out, record.crc);
  AppendLe32(out, record.packedSize);
  AppendLe32(out, record.unpackedSize);
  AppendLe16(out, record.nameLength);
  AppendLe16(out, 0);   // extra field length
}

// The local header with the name and, for an encrypted member, its
// 12-byte encryption header, so that the two lie on one volume, as the
// self-extractor reads them.
std::vector<uint8_t> LocalHeader(const MemberRecord& record, const std::string& name,
                                 const std::vector<uint8_t>& encryptionHeader) {
  std::vector<uint8_t> header;
  AppendLe32(header, ZIP_LOCAL_HEADER_SIGNATURE);
  AppendCommonFields(header, record);
  header.insert(header.end(), name.begin(), name.end());
  header.insert(header.end(), encryptionHeader.begin(), encryptionHeader.end());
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

// An ASCII name is the same in every code page; any other name (UTF-8, as
// the inputs' names are checked to be) is flagged so, and comes out right on
// every Windows whose code page holds its characters.
uint16_t NameFlags(const std::string& name) { return IsAsciiName(name) ? 0 : ZIP_FLAG_UTF8_NAME; }

// The record of the member's data; with a password, the encryption
// header is started into *encryptionHeader and counted in the packed
// size. Folders carry no data and stay unencrypted.
MemberRecord RecordOf(const MemberSource& member, const MemberData& data, const ZipWriterSettings& settings,
                      std::vector<uint8_t>* encryptionHeader) {
  MemberRecord record{NameFlags(member.name), data.method, ToDosDateTime(member.modified), data.crc,
                      data.packedSize, data.unpackedSize, uint16_t(member.name.size())};
  encryptionHeader->clear();
  if (!settings.password.empty() && !member.directory) {
    *encryptionHeader = StartMemberEncryption(settings.password, CheckByteOf(record.crc));
    record.flags |= ZIP_FLAG_ENCRYPTED;
    record.packedSize += ENCRYPTION_HEADER_SIZE;
  }
  return record;
}

void PlaceMemberData(ZipTarget& target, MemberData& data, bool encrypted) {
  std::vector<uint8_t> piece;
  while (NextDataPiece(data, piece)) {
    if (encrypted) EncryptMemberData(piece.data(), piece.size());
    PlaceData(target, piece);
  }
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
  std::vector<uint8_t> encryptionHeader;
  bool first = true;
  MemberCoder coder;
  StartMemberCoder(coder, members, settings.level, settings.threads, target.file->path);
  for (const MemberSource& member : members) {
    MemberData data = NextMemberData(coder);
    MemberRecord record = RecordOf(member, data, settings, &encryptionHeader);
    std::vector<uint8_t> header = LocalHeader(record, member.name, encryptionHeader);
    if (target.set == nullptr) CheckZipOffset(target.file->position + header.size() + data.packedSize);
    ZipPlace local = PlaceFirstOrLater(target, header, first);
    PlaceMemberData(target, data, !encryptionHeader.empty());
    directory.push_back(CentralRecord(record, member, local));
    layout.members += 1;
    layout.folders += member.directory ? 1 : 0;
    layout.encryptedMembers += (record.flags & ZIP_FLAG_ENCRYPTED) ? 1 : 0;
    layout.unpackedBytes += data.unpackedSize;
    layout.packedBytes += record.packedSize;
  }
  uint64_t directorySize = DirectorySize(directory);
  if (target.set == nullptr) CheckZipOffset(target.file->position + directorySize + END_RECORD_TOTAL_SIZE);
  // The central directory stays on one disk with the end record whenever
  // the two fit on one: it starts the next disk rather than split.
  KeepTogether(target, directorySize + END_RECORD_TOTAL_SIZE);
  DirectoryPlace place = PlaceDirectory(target, directory, first);
  ZipPlace endAt = PlaceEndRecord(target, layout.members, place, first);
  layout.endRecordOffset = uint32_t(endAt.offset);
  EndMemberCoder(coder);
  return layout;
}
