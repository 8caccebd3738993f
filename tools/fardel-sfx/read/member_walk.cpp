// The record walk of the info command (see member_walk.h). It makes the
// unpacking run's decisions by the run's own rules (archive/record_rules.h)
// in the run's order: the signature, then the record's fixed part, its
// name (at most 200 bytes), the skipped extra field and data. Where the
// run would stop, the walk stops with the reason; on a spanned volume,
// running out of file means the next disk goes on.
#include "tools/fardel-sfx/read/member_walk.h"

#include <string.h>

#include "archive/record_rules.h"
#include "common/zip_format.h"
#include "stream/stream_state.h"
#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/shared/member_names.h"

namespace {

struct Walker {
  const BoundedFile& file;
  bool spanned;
  WalkVisitor* visit;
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
  if (::CheckNameLength(length) == RECORD_SOUND) return true;
  return Stop(walker, std::string("a ") + record + " name of " + std::to_string(length) + " bytes" + At(walker.at) +
                          " is over " + std::to_string(MEMBER_NAME_MAX));
}

// The extra field is read only when a size field says 0xFFFFFFFF; one that
// cannot be read whole is left to the data's own bounds check.
bool Zip64Member(const Walker& walker, const LocalHeaderRecord& header) {
  if (!SizesMarkZip64(header)) return false;
  std::vector<uint8_t> extra(header.ExtraLength);
  return ReadAt(walker.file, walker.at + LOCAL_HEADER_SIZE + header.NameLength, extra.data(), header.ExtraLength) &&
         ExtraHoldsZip64Block(extra.data(), header.ExtraLength);
}

// Why the run would stop at the member, or empty when it would not.
std::string MemberProblem(const Walker& walker, const LocalHeaderRecord& header, const std::string& name) {
  if (Zip64Member(walker, header)) return "member " + name + " uses ZIP64 extensions, which the program does not unpack";
  std::string encoding = NameEncodingProblem(name, header.Flags);
  if (!encoding.empty()) return encoding;
  // A zero byte would cut the name short, to another member's name.
  if (name.find('\0') != std::string::npos) return "member name holds a zero byte: " + name;
  std::string nameProblem = MemberNameProblem(name);
  if (!nameProblem.empty()) return nameProblem;
  RecordFault fault = CheckEntry(header, NameIsFolder(name.c_str()));
  if (fault == RECORD_UNSUPPORTED_METHOD) {
    return "member " + name + " has method " + std::to_string(header.Method) + ", which the program does not unpack";
  }
  if (fault == RECORD_FOLDER_WITH_DATA) {
    return "folder entry " + name + " claims " + std::to_string(header.UncompressedSize) +
           " unpacked bytes and carries data";
  }
  return "";
}

bool ReadLocalHeader(const BoundedFile& file, uint64_t offset, LocalHeaderRecord* header) {
  uint8_t fixed[LOCAL_HEADER_SIZE];
  if (!ReadAt(file, offset, fixed, sizeof(fixed))) return false;
  memcpy(header, fixed + ZIP_SIGNATURE_SIZE, sizeof(*header));
  return true;
}

bool ReadLocalHeaderName(const BoundedFile& file, uint64_t offset, const LocalHeaderRecord& header, std::string* name) {
  name->assign(header.NameLength, '\0');
  return ReadAt(file, offset + LOCAL_HEADER_SIZE, &(*name)[0], header.NameLength);
}

// The central directory record's fixed part; the name length is checked
// before the name is read.
bool ReadDirectoryFixed(const BoundedFile& file, uint64_t offset, uint8_t (&fixed)[CENTRAL_RECORD_SIZE]) {
  return ReadAt(file, offset, fixed, sizeof(fixed));
}

bool ReadDirectoryName(const BoundedFile& file, uint64_t offset, const uint8_t* fixed, DirectoryRecord* record) {
  record->offset = offset;
  record->localOffset = GetLe32(fixed + CENTRAL_LOCAL_OFFSET);
  record->name.assign(GetLe16(fixed + CENTRAL_NAME_LENGTH), '\0');
  return ReadAt(file, offset + CENTRAL_RECORD_SIZE, &record->name[0], record->name.size());
}

bool LocalRecord(Walker& walker) {
  LocalHeaderRecord header;
  if (!ReadLocalHeader(walker.file, walker.at, &header)) return Cut(walker, "a local header");
  if (!CheckNameLength(walker, header.NameLength, "member")) return false;
  std::string name;
  if (!ReadLocalHeaderName(walker.file, walker.at, header, &name)) {
    return Stop(walker, "the file ends inside the member name" + At(walker.at));
  }
  ListedMember member{walker.at, name, header.Flags, header.Method, header.ModTime, header.ModDate,
                      header.Crc32, header.CompressedSize, header.UncompressedSize};
  if (walker.visit == nullptr) {
    walker.walk.members.push_back(member);
  } else if (!walker.visit->member(member)) {
    return Stop(walker, "");
  }
  std::string problem = MemberProblem(walker, header, name);
  if (!problem.empty()) return Stop(walker, problem);
  uint64_t next = walker.at + LocalRecordSize(header);
  if (next > walker.file.size) return Cut(walker, "the data of " + name);
  walker.at = next;
  return true;
}

bool CentralRecord(Walker& walker) {
  uint8_t fixed[CENTRAL_RECORD_SIZE];
  if (!ReadDirectoryFixed(walker.file, walker.at, fixed)) {
    return Stop(walker, "the file ends inside a central directory header" + At(walker.at));
  }
  if (!CheckNameLength(walker, GetLe16(fixed + CENTRAL_NAME_LENGTH), "central directory")) return false;
  DirectoryRecord record;
  if (!ReadDirectoryName(walker.file, walker.at, fixed, &record)) {
    return Stop(walker, "the file ends inside a central directory name" + At(walker.at));
  }
  if (walker.visit == nullptr) {
    walker.walk.directory.push_back(record);
  } else if (walker.visit->record) {
    walker.visit->record(record);
  }
  walker.at += CentralRecordSize(fixed + ZIP_SIGNATURE_SIZE);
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
  switch (WalkStepAt(signature, walker.spanned)) {
    case STEP_LOCAL_HEADER:
      return LocalRecord(walker);
    case STEP_CENTRAL_HEADER:
      return CentralRecord(walker);
    case STEP_END_RECORD:
      return EndRecord(walker);
    case STEP_PASS_SIGNATURE:
      walker.at += ZIP_SIGNATURE_SIZE;
      return true;
    case STEP_DIRECTORY_REACHED:
      walker.walk.end = WalkEnd::CentralDirectory;
      walker.walk.endOffset = walker.at;
      return false;
    case STEP_SPANNING_NOT_SPANNED:
      return Stop(walker, "a spanning signature" + At(walker.at) + " in an archive not spanned");
    case STEP_NO_SIGNATURE:
      break;
  }
  return Stop(walker, "no ZIP record signature" + At(walker.at));
}

}  // namespace

MemberWalk WalkMembers(const BoundedFile& file, uint64_t start, bool spanned, WalkVisitor* visit) {
  CompleteZipSignatures();
  if (visit != nullptr) visit->walked = &file;
  Walker walker{file, spanned, visit, start, MemberWalk{{}, WalkEnd::Stopped, start, "", {}, 0}};
  while (NextRecord(walker)) {
  }
  return walker.walk;
}

bool ReadLocalName(const BoundedFile& file, uint64_t offset, std::string* name, uint16_t* flags) {
  LocalHeaderRecord header;
  if (!ReadLocalHeader(file, offset, &header) || !ReadLocalHeaderName(file, offset, header, name)) return false;
  *flags = header.Flags;
  return true;
}

bool ReadDirectoryRecord(const BoundedFile& file, uint64_t offset, DirectoryRecord* record) {
  uint8_t fixed[CENTRAL_RECORD_SIZE];
  return ReadDirectoryFixed(file, offset, fixed) && ReadDirectoryName(file, offset, fixed, record);
}
