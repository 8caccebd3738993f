// The --zip input of the build command, read with bounded reads so that
// an archive of any size costs the same memory: the end record is found
// in the file's last bytes, the central directory read record by record,
// and the local records checked to lie back to back in file order, as the
// stub reads them one after the other from the start of the ZIP data.
// Then the members are copied in that order, their data in blocks, and
// the central directory and the end record behind them.
//
// Names are kept, and flagged as UTF-8 where the archive confirms that
// they are. A member with a data descriptor is copied in the form the
// stub reads (descriptor_members.h); every other byte goes over as it is,
// but for the offsets, which count from the start of the output file.
#include "tools/fardel-sfx/build/zip_copier.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <vector>

#include "archive/record_rules.h"
#include "common/zip_format.h"
#include "tools/fardel-sfx/build/compression_library.h"
#include "tools/fardel-sfx/build/descriptor_members.h"
#include "tools/fardel-sfx/build/unsupported_members.h"
#include "tools/fardel-sfx/build/windows_names.h"
#include "tools/fardel-sfx/shared/bounded_file.h"
#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/shared/member_names.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

constexpr uint32_t ZIP_COMMENT_MAX = 0xFFFF;
// Member data goes over in blocks of this size.
constexpr size_t COPY_BLOCK_SIZE = 1 << 20;

struct ZipFile {
  std::string path;
  BoundedFile file;
};

// One member as its central directory record describes it, and how the
// copy writes it.
struct CentralEntry {
  uint64_t recordAt;     // position of the central record in the file
  uint32_t recordSize;   // its fixed part, name, extra field and comment
  uint64_t localAt;      // position of the local header in the file
  uint16_t flags;
  MemberSizes sizes;
  std::string name;
  bool centralConfirmsUtf8;   // the central record's Unicode Path field confirms the name as UTF-8
  // Found by the local record's check:
  uint32_t headerSize;   // the local header's fixed part, name and extra field
  uint16_t localFlags;
  DescriptorPlan plan;
  bool takesUtf8;        // the copy sets the UTF-8 flag in both headers
  uint64_t copiedAt;     // the local header's position in the output
};

[[noreturn]] void RefuseZip(const ZipFile& zip, const std::string& problem) {
  RefuseFile(EXIT_UNSUPPORTED, zip.path, problem);
}

std::string Member(const std::string& name) { return "member " + QuotedText(name); }

// The size bytes at at, or a refusal when the file ends first.
std::vector<uint8_t> RecordAt(const ZipFile& zip, uint64_t at, uint64_t size, const char* what) {
  std::vector<uint8_t> bytes;
  if (HoldsRange(zip.file, at, size)) {
    bytes.resize(size_t(size));
    if (ReadAt(zip.file, at, bytes.data(), bytes.size())) return bytes;
    RefuseSystemError(EXIT_UNREADABLE, zip.path);
  }
  RefuseZip(zip, std::string(what) + " runs past the end of the file");
}

bool HasSignature(const ZipFile& zip, uint64_t at, uint32_t signature) {
  uint8_t bytes[ZIP_SIGNATURE_SIZE];
  return ReadAt(zip.file, at, bytes, sizeof(bytes)) && GetLe32(bytes) == signature;
}

// The end record is the last one whose comment reaches the end of the
// file; it and its comment lie in the file's last 22 + 65,535 bytes.
uint64_t FindEndRecord(const ZipFile& zip) {
  uint64_t size = zip.file.size;
  if (size >= END_RECORD_TOTAL_SIZE) {
    uint64_t lowest = size - END_RECORD_TOTAL_SIZE > ZIP_COMMENT_MAX ? size - END_RECORD_TOTAL_SIZE - ZIP_COMMENT_MAX : 0;
    std::vector<uint8_t> tail = RecordAt(zip, lowest, size - lowest, "end record");
    for (size_t at = tail.size() - END_RECORD_TOTAL_SIZE + 1; at-- > 0;) {
      const uint8_t* record = tail.data() + at;
      if (GetLe32(record) == ZIP_END_RECORD_SIGNATURE &&
          at + END_RECORD_TOTAL_SIZE + GetLe16(record + END_COMMENT_LENGTH) == tail.size()) {
        return lowest + at;
      }
    }
  }
  RefuseZip(zip, "no end of central directory record");
}

// A Unicode Path field that confirms the stored name as its own UTF-8
// form: it was made for this name (the CRC-32 matches) and holds it
// unchanged. A block that runs past the extra field confirms nothing.
bool ConfirmsUtf8Name(const uint8_t* extra, uint32_t length, const std::string& name) {
  uint32_t size;
  const uint8_t* block = FindExtraBlock(extra, length, EXTRA_ID_UNICODE_PATH, &size);
  if (block == nullptr || size < UNICODE_PATH_NAME || uint32_t(block - extra) + size > length) return false;
  if (block[0] != UNICODE_PATH_VERSION) return false;
  uint32_t nameCrc = uint32_t(Compression().crc32(0L, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size())));
  std::string unicode(reinterpret_cast<const char*>(block + UNICODE_PATH_NAME), size - UNICODE_PATH_NAME);
  return GetLe32(block + UNICODE_PATH_CRC) == nameCrc && unicode == name;
}

void CheckEndRecord(const ZipFile& zip, uint64_t endAt, const uint8_t* end) {
  if (endAt >= ZIP64_END_LOCATOR_SIZE && HasSignature(zip, endAt - ZIP64_END_LOCATOR_SIZE, ZIP64_END_LOCATOR_SIGNATURE)) {
    RefuseZip(zip, Zip64ArchiveText());
  }
  if (GetLe16(end + END_ENTRIES_TOTAL) == ZIP64_COUNT_MARK || GetLe16(end + END_ENTRIES_ON_DISK) == ZIP64_COUNT_MARK ||
      GetLe32(end + END_CENTRAL_SIZE) == ZIP64_SIZE_MARK || GetLe32(end + END_CENTRAL_OFFSET) == ZIP64_SIZE_MARK) {
    RefuseZip(zip, Zip64ArchiveText());
  }
  if (GetLe16(end + END_DISK_NUMBER) != 0 || GetLe16(end + END_CENTRAL_DISK) != 0 ||
      GetLe16(end + END_ENTRIES_ON_DISK) != GetLe16(end + END_ENTRIES_TOTAL)) {
    RefuseZip(zip, "archives on several disks are not supported");
  }
  if (GetLe32(end + END_CENTRAL_SIZE) > endAt) RefuseZip(zip, "central directory runs past the end record");
}

// A central directory header holds, from its version needed on, the
// fields of a local header after its signature in the same order: its
// fixed part read as one.
static_assert(CENTRAL_EXTRA_LENGTH - CENTRAL_VERSION == LOCAL_EXTRA_LENGTH - LOCAL_VERSION,
              "a central header's fields from the version needed on are a local header's");
LocalHeaderRecord FieldsAt(const uint8_t* from) {
  LocalHeaderRecord fields;
  memcpy(&fields, from, sizeof(fields));
  return fields;
}

// The entry as the run judges the member's local header (record_rules.h):
// a file's method, a folder's data.
void CheckEntryRule(const ZipFile& zip, const LocalHeaderRecord& fields, const std::string& name) {
  RecordFault fault = CheckEntry(fields, NameIsFolder(name.c_str()));
  if (fault == RECORD_UNSUPPORTED_METHOD) RefuseZip(zip, UnsupportedMethodText(name, fields.Method));
  if (fault == RECORD_FOLDER_WITH_DATA) RefuseZip(zip, "folder " + name + " carries data");
}

CentralEntry ReadCentralEntry(const ZipFile& zip, uint64_t at, int64_t shift) {
  std::vector<uint8_t> fixed = RecordAt(zip, at, CENTRAL_RECORD_SIZE, "central directory");
  if (GetLe32(fixed.data()) != ZIP_CENTRAL_HEADER_SIGNATURE) RefuseZip(zip, "central directory is damaged");
  uint32_t recordSize = CentralRecordSize(fixed.data() + ZIP_SIGNATURE_SIZE);
  uint16_t nameLength = GetLe16(fixed.data() + CENTRAL_NAME_LENGTH);
  uint16_t extraLength = GetLe16(fixed.data() + CENTRAL_EXTRA_LENGTH);
  std::vector<uint8_t> record = RecordAt(zip, at, CENTRAL_RECORD_SIZE + nameLength + extraLength, "central directory");
  LocalHeaderRecord fields = FieldsAt(record.data() + CENTRAL_VERSION);
  CentralEntry entry{};
  entry.recordAt = at;
  entry.recordSize = recordSize;
  entry.flags = fields.Flags;
  entry.sizes = MemberSizes{fields.Crc32, fields.CompressedSize, fields.UncompressedSize};
  entry.name.assign(reinterpret_cast<const char*>(record.data() + CENTRAL_RECORD_SIZE), nameLength);
  const uint8_t* extra = record.data() + CENTRAL_RECORD_SIZE + nameLength;
  uint32_t statedOffset = GetLe32(record.data() + CENTRAL_LOCAL_OFFSET);
  if (SizesMarkZip64(fields) || statedOffset == ZIP64_SIZE_MARK || ExtraHoldsZip64Block(extra, extraLength)) {
    RefuseZip(zip, Zip64MemberText(entry.name));
  }
  if (GetLe16(record.data() + CENTRAL_DISK_START) != 0) RefuseZip(zip, "archives on several disks are not supported");
  CheckEntryRule(zip, fields, entry.name);
  CheckMemberName(entry.name);
  entry.centralConfirmsUtf8 = ConfirmsUtf8Name(extra, extraLength, entry.name);
  int64_t localAt = int64_t(statedOffset) + shift;
  if (localAt < 0) RefuseZip(zip, Member(entry.name) + " has a local header offset outside the file");
  entry.localAt = uint64_t(localAt);
  return entry;
}

// The central directory records, from directoryAt up to the end record.
std::vector<CentralEntry> ReadCentralDirectory(const ZipFile& zip, uint64_t directoryAt, uint64_t endAt,
                                               uint16_t count, int64_t shift) {
  std::vector<CentralEntry> entries;
  std::set<std::string> seen;
  uint64_t at = directoryAt;
  for (uint16_t index = 0; index < count; ++index) {
    entries.push_back(ReadCentralEntry(zip, at, shift));
    CheckUniqueName(entries.back().name, seen);
    at += entries.back().recordSize;
  }
  if (at != endAt) RefuseZip(zip, "central directory does not end at the end record");
  return entries;
}

// Names are kept as stored. A name without the UTF-8 flag that is UTF-8
// and that a Unicode Path field (in the local header or the central
// record) confirms gets the flag, so that it unpacks under its real name
// rather than as OEM characters; a flagged name must be UTF-8. The stub
// goes by the local header's flag.
bool TakesUtf8Flag(const ZipFile& zip, const CentralEntry& entry, uint16_t localFlags, const uint8_t* localExtra,
                   uint32_t extraLength) {
  std::string problem = NameEncodingProblem(entry.name, localFlags);
  if (!problem.empty()) RefuseZip(zip, problem);
  if ((localFlags & ZIP_FLAG_UTF8_NAME) || IsAsciiName(entry.name) || !IsUtf8Name(entry.name)) return false;
  return ConfirmsUtf8Name(localExtra, extraLength, entry.name) || entry.centralConfirmsUtf8;
}

// Checks the member's local header against its central record, plans its
// copy, and gives the position right behind the member (its data
// descriptor included).
uint64_t CheckLocalRecord(const ZipFile& zip, CentralEntry& entry) {
  std::vector<uint8_t> fixed = RecordAt(zip, entry.localAt, LOCAL_HEADER_SIZE, "local header");
  if (GetLe32(fixed.data()) != ZIP_LOCAL_HEADER_SIGNATURE) RefuseZip(zip, "no local header for " + Member(entry.name));
  LocalHeaderRecord header = FieldsAt(fixed.data() + ZIP_SIGNATURE_SIZE);
  entry.headerSize = LOCAL_HEADER_SIZE + header.NameLength + header.ExtraLength;
  entry.localFlags = header.Flags;
  std::vector<uint8_t> record = RecordAt(zip, entry.localAt, entry.headerSize, "local header");
  CheckEntryRule(zip, header, entry.name);
  const uint8_t* extra = record.data() + LOCAL_HEADER_SIZE + header.NameLength;
  if (SizesMarkZip64(header) || ExtraHoldsZip64Block(extra, header.ExtraLength)) {
    RefuseZip(zip, Zip64MemberText(entry.name));
  }
  std::string localName(reinterpret_cast<const char*>(record.data() + LOCAL_HEADER_SIZE), header.NameLength);
  uint64_t dataEnd = entry.localAt + entry.headerSize + entry.sizes.packedSize;
  if (dataEnd > zip.file.size) RefuseZip(zip, "member data runs past the end of the file");
  uint8_t behind[DATA_DESCRIPTOR_SIZE] = {};
  size_t available = size_t(std::min<uint64_t>(sizeof(behind), zip.file.size - dataEnd));
  if (!ReadAt(zip.file, dataEnd, behind, available)) RefuseSystemError(EXIT_UNREADABLE, zip.path);
  DescriptorFault fault = localName == entry.name
                              ? PlanDescriptor(header, entry.flags, entry.sizes, behind, available, &entry.plan)
                              : DescriptorFault::LOCAL_DIFFERS;
  if (fault == DescriptorFault::LOCAL_DIFFERS) {
    RefuseZip(zip, "the local header of " + Member(entry.name) + " differs from its central directory record");
  }
  if (fault == DescriptorFault::DESCRIPTOR_DIFFERS) {
    RefuseZip(zip, Member(entry.name) + " has no data descriptor with the CRC-32 and sizes of its central "
                                        "directory record");
  }
  entry.takesUtf8 = TakesUtf8Flag(zip, entry, header.Flags, extra, header.ExtraLength);
  return dataEnd + entry.plan.sizeIn;
}

// Bytes at expected that no directory record accounts for, between two
// records or before the directory. A local header there is one that the
// self-extractor would unpack and that no other reader would list.
[[noreturn]] void RefuseGap(const ZipFile& zip, uint64_t expected) {
  if (HasSignature(zip, expected, ZIP_LOCAL_HEADER_SIGNATURE)) {
    RefuseZip(zip, "the local header at offset " + std::to_string(expected) + " is not in the central directory");
  }
  RefuseZip(zip, "records do not follow each other without gaps");
}

// The entries in file order, each checked and planned; the local records
// must follow each other without gaps up to the central directory.
std::vector<CentralEntry*> CheckLocalRecords(const ZipFile& zip, std::vector<CentralEntry>& entries,
                                             uint64_t directoryAt) {
  std::vector<CentralEntry*> order;
  for (CentralEntry& entry : entries) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(),
                   [](const CentralEntry* a, const CentralEntry* b) { return a->localAt < b->localAt; });
  uint64_t expected = order.empty() ? directoryAt : order.front()->localAt;
  for (CentralEntry* entry : order) {
    if (entry->localAt != expected) RefuseGap(zip, expected);
    expected = CheckLocalRecord(zip, *entry);
  }
  if (expected != directoryAt) RefuseGap(zip, expected);
  return order;
}

// A header's flags in the copy.
uint16_t CopiedFlags(uint16_t flags, const CentralEntry& entry) {
  if (entry.plan.clearsFlag) flags &= uint16_t(~ZIP_FLAG_DATA_DESCRIPTOR);
  if (entry.takesUtf8) flags |= ZIP_FLAG_UTF8_NAME;
  return flags;
}

// The names as the program will meet them: with the UTF-8 flag the copy
// gives them, converted as it converts them.
std::vector<CopiedName> CopiedNames(const std::vector<CentralEntry>& entries) {
  std::vector<CopiedName> names;
  for (const CentralEntry& entry : entries) {
    names.push_back({entry.name, UnpackedName(entry.name, CopiedFlags(entry.localFlags, entry))});
  }
  return names;
}

}  // namespace

namespace {

// The bytes the copy writes: the members as planned, the central
// directory and the end record with its comment.
uint64_t CopiedSize(const std::vector<CentralEntry>& entries, uint64_t directoryAt, uint64_t fileSize) {
  uint64_t size = fileSize - directoryAt;
  for (const CentralEntry& entry : entries) {
    size += entry.headerSize + uint64_t(entry.sizes.packedSize) + (entry.plan.written ? DATA_DESCRIPTOR_SIZE : 0);
  }
  return size;
}

void CopyBytes(const ZipFile& zip, uint64_t at, uint64_t count, BuildOutput& output, std::vector<uint8_t>& block) {
  while (count > 0) {
    size_t part = size_t(std::min<uint64_t>(count, block.size()));
    if (!ReadAt(zip.file, at, block.data(), part)) RefuseSystemError(EXIT_UNREADABLE, zip.path);
    WriteOutput(output, block.data(), part);
    at += part;
    count -= part;
  }
}

// The local header with the central directory's CRC-32 and sizes, the
// data, and the descriptor the plan writes.
void CopyMember(const ZipFile& zip, CentralEntry& entry, BuildOutput& output, std::vector<uint8_t>& block) {
  entry.copiedAt = output.position;
  std::vector<uint8_t> header = RecordAt(zip, entry.localAt, entry.headerSize, "local header");
  PutLe16(header.data() + LOCAL_FLAGS, CopiedFlags(entry.localFlags, entry));
  PutLe32(header.data() + LOCAL_CRC, entry.sizes.crc);
  PutLe32(header.data() + LOCAL_COMPRESSED_SIZE, entry.sizes.packedSize);
  PutLe32(header.data() + LOCAL_UNCOMPRESSED_SIZE, entry.sizes.unpackedSize);
  WriteOutput(output, header);
  CopyBytes(zip, entry.localAt + entry.headerSize, entry.sizes.packedSize, output, block);
  if (!entry.plan.written) return;
  uint8_t descriptor[DATA_DESCRIPTOR_SIZE];
  EncodeDescriptor(entry.sizes, descriptor);
  WriteOutput(output, descriptor, sizeof(descriptor));
}

void CopyCentralRecord(const ZipFile& zip, const CentralEntry& entry, BuildOutput& output) {
  std::vector<uint8_t> record = RecordAt(zip, entry.recordAt, entry.recordSize, "central directory");
  PutLe16(record.data() + CENTRAL_FLAGS, CopiedFlags(GetLe16(record.data() + CENTRAL_FLAGS), entry));
  PutLe32(record.data() + CENTRAL_LOCAL_OFFSET, uint32_t(entry.copiedAt));
  WriteOutput(output, record);
}

void CountMember(const CentralEntry& entry, ZipLayout& layout) {
  layout.members += 1;
  layout.folders += NameIsFolder(entry.name.c_str()) ? 1 : 0;
  layout.encryptedMembers += (entry.flags & ZIP_FLAG_ENCRYPTED) ? 1 : 0;
  layout.unpackedBytes += entry.sizes.unpackedSize;
  layout.packedBytes += entry.sizes.packedSize;
}

}  // namespace

ZipLayout CopyZipArchive(BuildOutput& output, const std::string& path, const std::string& folder) {
  ZipFile zip{path, {}};
  if (!OpenBoundedFile(path, &zip.file)) RefuseSystemError(EXIT_UNREADABLE, path);
  uint64_t endAt = FindEndRecord(zip);
  std::vector<uint8_t> end = RecordAt(zip, endAt, zip.file.size - endAt, "end record");
  CheckEndRecord(zip, endAt, end.data());
  uint64_t directoryAt = endAt - GetLe32(end.data() + END_CENTRAL_SIZE);
  // Offsets in the file may count from elsewhere (data put in front of a
  // plain archive); the central directory's real place gives the shift.
  int64_t shift = int64_t(directoryAt) - int64_t(GetLe32(end.data() + END_CENTRAL_OFFSET));
  std::vector<CentralEntry> entries =
      ReadCentralDirectory(zip, directoryAt, endAt, GetLe16(end.data() + END_ENTRIES_TOTAL), shift);
  std::vector<CentralEntry*> fileOrder = CheckLocalRecords(zip, entries, directoryAt);
  CheckCopiedNames(zip.path, CopiedNames(entries), folder);
  CheckZipOffset(output.position + CopiedSize(entries, directoryAt, zip.file.size));

  std::vector<uint8_t> block(COPY_BLOCK_SIZE);
  for (CentralEntry* entry : fileOrder) CopyMember(zip, *entry, output, block);
  uint64_t copiedDirectoryAt = output.position;
  ZipLayout layout{};
  layout.copiedFrom = fileOrder.empty() ? directoryAt : fileOrder.front()->localAt;
  for (const CentralEntry& entry : entries) {
    CopyCentralRecord(zip, entry, output);
    CountMember(entry, layout);
  }
  PutLe32(end.data() + END_CENTRAL_OFFSET, uint32_t(copiedDirectoryAt));
  layout.endRecordOffset = uint32_t(output.position);
  WriteOutput(output, end);
  CloseBoundedFile(zip.file);
  return layout;
}
