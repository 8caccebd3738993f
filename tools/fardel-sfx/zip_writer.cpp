// The ZIP writer of the build command. Each member is read whole, its
// CRC-32 taken, compressed if that pays, and written behind its local
// header; its central directory record is kept until all data is out.
#include "tools/fardel-sfx/zip_writer.h"

#include <zlib.h>

#include "tools/fardel-sfx/byte_order.h"
#include "tools/fardel-sfx/dos_time.h"
#include "tools/fardel-sfx/member_deflate.h"
#include "tools/fardel-sfx/refuse.h"
#include "tools/fardel-sfx/zip_format.h"

namespace {

// The fields a member's local header and central record have in common.
struct MemberRecord {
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
  AppendLe16(out, 0);   // flags: not encrypted, no data descriptor
  AppendLe16(out, record.method);
  AppendLe16(out, record.time.time);
  AppendLe16(out, record.time.date);
  AppendLe32(out, record.crc);
  AppendLe32(out, record.packedSize);
  AppendLe32(out, record.unpackedSize);
  AppendLe16(out, record.nameLength);
  AppendLe16(out, 0);   // extra field length
}

std::vector<uint8_t> LocalHeader(const MemberRecord& record, const std::string& name) {
  std::vector<uint8_t> header;
  AppendLe32(header, ZIP_LOCAL_HEADER_SIGNATURE);
  AppendCommonFields(header, record);
  header.insert(header.end(), name.begin(), name.end());
  return header;
}

void AppendCentralRecord(std::vector<uint8_t>& directory, const MemberRecord& record,
                         const MemberSource& member, uint32_t localOffset) {
  AppendLe32(directory, ZIP_CENTRAL_HEADER_SIGNATURE);
  AppendLe16(directory, ZIP_VERSION_MADE_BY);
  AppendCommonFields(directory, record);
  AppendLe16(directory, 0);   // comment length
  AppendLe16(directory, 0);   // disk number start
  AppendLe16(directory, 0);   // internal attributes
  uint32_t attributes = member.mode << ZIP_UNIX_MODE_SHIFT;
  if (member.directory) attributes |= ZIP_DOS_DIRECTORY_ATTRIBUTE;
  AppendLe32(directory, attributes);
  AppendLe32(directory, localOffset);
  directory.insert(directory.end(), member.name.begin(), member.name.end());
}

std::vector<uint8_t> EndRecord(uint32_t members, uint32_t directorySize, uint32_t directoryOffset) {
  std::vector<uint8_t> record;
  AppendLe32(record, ZIP_END_RECORD_SIGNATURE);
  AppendLe16(record, 0);   // this disk
  AppendLe16(record, 0);   // disk of the central directory
  AppendLe16(record, uint16_t(members));
  AppendLe16(record, uint16_t(members));
  AppendLe32(record, directorySize);
  AppendLe32(record, directoryOffset);
  AppendLe16(record, 0);   // comment length
  return record;
}

std::vector<uint8_t> ReadMemberData(const MemberSource& member) {
  if (member.directory) return {};
  std::vector<uint8_t> data = ReadInputFile(member.path, "input");
  CheckZipOffset(data.size());
  return data;
}

}  // namespace

ZipLayout WriteZipFromMembers(BuildOutput& output, const std::vector<MemberSource>& members, int level) {
  if (members.size() >= ZIP64_COUNT_MARK) {
    Refuse(EXIT_UNSUPPORTED, "more than " + std::to_string(ZIP64_COUNT_MARK - 1) + " members: ZIP64 is not supported");
  }
  ZipLayout layout{};
  std::vector<uint8_t> directory;
  std::vector<uint8_t> packed;
  for (const MemberSource& member : members) {
    std::vector<uint8_t> data = ReadMemberData(member);
    bool deflated = DeflateMember(data, level, &packed);
    const std::vector<uint8_t>& stored = deflated ? packed : data;
    MemberRecord record{deflated ? ZIP_METHOD_DEFLATED : ZIP_METHOD_STORED,
                        ToDosDateTime(member.modified),
                        uint32_t(crc32(0L, data.data(), uInt(data.size()))),
                        uint32_t(stored.size()), uint32_t(data.size()),
                        uint16_t(member.name.size())};
    uint64_t localOffset = output.position;
    std::vector<uint8_t> header = LocalHeader(record, member.name);
    CheckZipOffset(localOffset + header.size() + stored.size());
    WriteOutput(output, header);
    WriteOutput(output, stored);
    AppendCentralRecord(directory, record, member, uint32_t(localOffset));
    layout.members += 1;
    layout.folders += member.directory ? 1 : 0;
    layout.unpackedBytes += data.size();
    layout.packedBytes += stored.size();
  }
  uint64_t directoryOffset = output.position;
  CheckZipOffset(directoryOffset + directory.size() + END_RECORD_TOTAL_SIZE);
  WriteOutput(output, directory);
  layout.endRecordOffset = uint32_t(output.position);
  WriteOutput(output, EndRecord(layout.members, uint32_t(directory.size()), uint32_t(directoryOffset)));
  return layout;
}
