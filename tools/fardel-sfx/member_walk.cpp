// The record walk of the info command (see member_walk.h). It follows the
// unpacking run's order of decisions: the signature, then the record's
// fixed part, its name (at most 200 bytes), the skipped extra field and
// data. Where the run would stop, the walk stops with the reason; on a
// spanned volume, running out of file means the next disk goes on.
#include "tools/fardel-sfx/member_walk.h"

#include "common/zip_format.h"
#include "stream/stream_state.h"
#include "tools/fardel-sfx/byte_order.h"
#include "tools/fardel-sfx/member_names.h"
#include "tools/fardel-sfx/zip_extra.h"

namespace {

struct Walker {
  const BoundedFile& file;
  bool spanned;
  uint64_t at;
  MemberWalk walk;
};

std::string At(uint64_t offset) { return " at offset " + std::to_string(offset); }

// Ends the walk: on a spanned volume a record or data cut off by the end
// of the file goes on on the next disk; elsewhere the run stops.
bool Cut(Walker& walker, const std::string& what) {
  walker.walk.endOffset = walker.at;
  if (walker.spanned) {
    walker.walk.end = WalkEnd::NextDisk;
  } else {
    walker.walk.end = WalkEnd::Stopped;
    walker.walk.problem = "the file ends inside " + what + At(walker.at);
  }
  return false;
}

bool Stop(Walker& walker, const std::string& problem) {
  walker.walk.endOffset = walker.at;
  walker.walk.end = WalkEnd::Stopped;
  walker.walk.problem = problem;
  return false;
}

bool CheckNameLength(Walker& walker, uint32_t length, const char* record) {
  if (length <= MEMBER_NAME_MAX) return true;
  return Stop(walker, std::string("a ") + record + " name of " + std::to_string(length) + " bytes" + At(walker.at) +
                          " is over " + std::to_string(MEMBER_NAME_MAX));
}

// The extra field is read only when a size field says 0xFFFFFFFF; one that
// cannot be read whole is left to the data's own bounds check.
bool Zip64Member(const Walker& walker, const ListedMember& member, uint16_t nameLength, uint16_t extraLength) {
  if (member.packedSize != ZIP64_SIZE_MARK && member.unpackedSize != ZIP64_SIZE_MARK) return false;
  std::vector<uint8_t> extra(extraLength);
  return ReadAt(walker.file, walker.at + LOCAL_HEADER_SIZE + nameLength, extra.data(), extraLength) &&
         IsZip64Member(member.packedSize, member.unpackedSize, extra.data(), extraLength);
}

bool LocalRecord(Walker& walker) {
  uint8_t fixed[LOCAL_HEADER_SIZE];
  if (!ReadAt(walker.file, walker.at, fixed, sizeof(fixed))) return Cut(walker, "a local header");
  uint16_t nameLength = GetLe16(fixed + LOCAL_NAME_LENGTH);
  if (!CheckNameLength(walker, nameLength, "member")) return false;
  std::string name(nameLength, '\0');
  if (!ReadAt(walker.file, walker.at + LOCAL_HEADER_SIZE, &name[0], nameLength)) {
    return Stop(walker, "the file ends inside the member name" + At(walker.at));
  }
  ListedMember member{walker.at, name, GetLe16(fixed + LOCAL_FLAGS), GetLe16(fixed + LOCAL_METHOD),
                      GetLe16(fixed + LOCAL_TIME), GetLe16(fixed + LOCAL_DATE), GetLe32(fixed + LOCAL_CRC),
                      GetLe32(fixed + LOCAL_COMPRESSED_SIZE), GetLe32(fixed + LOCAL_UNCOMPRESSED_SIZE)};
  walker.walk.members.push_back(member);
  if (Zip64Member(walker, member, nameLength, GetLe16(fixed + LOCAL_EXTRA_LENGTH))) {
    return Stop(walker, "member " + name + " uses ZIP64 extensions, which the program does not unpack");
  }
  std::string encoding = NameEncodingProblem(name, member.flags);
  if (!encoding.empty()) return Stop(walker, encoding);
  std::string nameProblem = MemberNameProblem(name);
  if (!nameProblem.empty()) return Stop(walker, nameProblem);
  bool folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
  if (!folder && member.method != ZIP_METHOD_STORED && member.method != ZIP_METHOD_DEFLATED) {
    return Stop(walker, "member " + name + " has method " + std::to_string(member.method) +
                            ", which the program does not unpack");
  }
  if (folder && member.unpackedSize != 0 && member.packedSize != 0) {
    return Stop(walker, "folder entry " + name + " claims " + std::to_string(member.unpackedSize) +
                            " unpacked bytes and carries data");
  }
  // The walk goes on at the end of the member's compressed size, whatever
  // its data holds.
  uint64_t next = walker.at + LOCAL_HEADER_SIZE + nameLength + GetLe16(fixed + LOCAL_EXTRA_LENGTH) +
                  member.packedSize +
                  ((member.flags & ZIP_FLAG_DATA_DESCRIPTOR) ? DATA_DESCRIPTOR_SIZE : 0);
  if (next > walker.file.size) return Cut(walker, "the data of " + name);
  walker.at = next;
  return true;
}

bool CentralRecord(Walker& walker) {
  uint8_t fixed[CENTRAL_RECORD_SIZE];
  if (!ReadAt(walker.file, walker.at, fixed, sizeof(fixed))) {
    return Stop(walker, "the file ends inside a central directory header" + At(walker.at));
  }
  uint16_t nameLength = GetLe16(fixed + CENTRAL_NAME_LENGTH);
  if (!CheckNameLength(walker, nameLength, "central directory")) return false;
  std::string name(nameLength, '\0');
  if (!ReadAt(walker.file, walker.at + CENTRAL_RECORD_SIZE, &name[0], nameLength)) {
    return Stop(walker, "the file ends inside a central directory name" + At(walker.at));
  }
  walker.walk.directory.push_back({walker.at, name, GetLe32(fixed + CENTRAL_LOCAL_OFFSET)});
  walker.at += CENTRAL_RECORD_SIZE + nameLength + GetLe16(fixed + CENTRAL_EXTRA_LENGTH) +
               GetLe16(fixed + CENTRAL_COMMENT_LENGTH);
  return true;
}

bool EndRecord(Walker& walker) {
  uint8_t fixed[END_RECORD_TOTAL_SIZE];
  if (!ReadAt(walker.file, walker.at, fixed, sizeof(fixed))) {
    return Stop(walker, "the file ends inside the end record" + At(walker.at));
  }
  walker.walk.end = WalkEnd::EndRecord;
  walker.walk.endOffset = walker.at;
  walker.walk.directoryOffset = GetLe32(fixed + END_CENTRAL_OFFSET);
  return false;
}

// One record; false when the walk ends.
bool NextRecord(Walker& walker) {
  uint8_t signature[ZIP_SIGNATURE_SIZE];
  if (!ReadAt(walker.file, walker.at, signature, sizeof(signature))) return Cut(walker, "a record signature");
  switch (GetLe32(signature)) {
    case ZIP_LOCAL_HEADER_SIGNATURE:
      return LocalRecord(walker);
    case ZIP_SPANNING_SIGNATURE:
      if (!walker.spanned) return Stop(walker, "a spanning signature" + At(walker.at) + " in an archive not spanned");
      walker.at += ZIP_SIGNATURE_SIZE;
      return true;
    case ZIP_CENTRAL_HEADER_SIGNATURE:
      if (!walker.spanned) return CentralRecord(walker);
      walker.walk.end = WalkEnd::CentralDirectory;
      walker.walk.endOffset = walker.at;
      return false;
    case ZIP_END_RECORD_SIGNATURE:
      return EndRecord(walker);
    case ZIP_SPANNING_MARKER_SIGNATURE:
      walker.at += ZIP_SIGNATURE_SIZE;
      return true;
    default:
      return Stop(walker, "no ZIP record signature" + At(walker.at));
  }
}

}  // namespace

MemberWalk WalkMembers(const BoundedFile& file, uint64_t start, bool spanned) {
  Walker walker{file, spanned, start, MemberWalk{{}, WalkEnd::Stopped, start, "", {}, 0}};
  while (NextRecord(walker)) {
  }
  return walker.walk;
}
