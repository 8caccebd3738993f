// The --zip input of the build command. The whole file is read, its end
// record found from the end, its central directory parsed, and the local
// records checked to lie back to back in file order, as the stub reads
// them one after the other from the start of the ZIP data. Names are
// kept, and flagged as UTF-8 where the archive confirms that they are.
#include "tools/fardel-sfx/build/zip_copier.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <vector>

#include "archive/record_rules.h"
#include "common/zip_format.h"
#include "tools/fardel-sfx/shared/byte_order.h"
#include "tools/fardel-sfx/build/compression_library.h"
#include "tools/fardel-sfx/shared/member_names.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/windows_names.h"

namespace {

constexpr uint32_t ZIP_COMMENT_MAX = 0xFFFF;

struct ZipFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

// One member as its central directory record describes it.
struct CentralEntry {
  size_t recordAt;       // position of the central record in the file
  uint64_t localAt;      // position of the local header in the file
  uint16_t flags;
  uint32_t crc;
  uint32_t packedSize;
  uint32_t unpackedSize;
  std::string name;
};

[[noreturn]] void RefuseZip(const ZipFile& zip, const std::string& problem) {
  Refuse(EXIT_UNSUPPORTED, zip.path + ": " + problem);
}

// The record of size bytes at at, or a refusal when the file ends first.
const uint8_t* RecordAt(const ZipFile& zip, uint64_t at, uint64_t size, const char* what) {
  if (at > zip.bytes.size() || size > zip.bytes.size() - at) {
    RefuseZip(zip, std::string(what) + " runs past the end of the file");
  }
  return zip.bytes.data() + at;
}

bool HasSignature(const ZipFile& zip, uint64_t at, uint32_t signature) {
  return at + ZIP_SIGNATURE_SIZE <= zip.bytes.size() && GetLe32(zip.bytes.data() + at) == signature;
}

// The end record is the last one whose comment reaches the end of the file.
size_t FindEndRecord(const ZipFile& zip) {
  size_t size = zip.bytes.size();
  if (size >= END_RECORD_TOTAL_SIZE) {
    size_t lowest = size - END_RECORD_TOTAL_SIZE > ZIP_COMMENT_MAX ? size - END_RECORD_TOTAL_SIZE - ZIP_COMMENT_MAX : 0;
    for (size_t at = size - END_RECORD_TOTAL_SIZE + 1; at-- > lowest;) {
      const uint8_t* record = zip.bytes.data() + at;
      if (GetLe32(record) == ZIP_END_RECORD_SIGNATURE &&
          at + END_RECORD_TOTAL_SIZE + GetLe16(record + END_COMMENT_LENGTH) == size) {
        return at;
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

void CheckEndRecord(const ZipFile& zip, size_t endAt) {
  const uint8_t* end = zip.bytes.data() + endAt;
  if (endAt >= ZIP64_END_LOCATOR_SIZE && HasSignature(zip, endAt - ZIP64_END_LOCATOR_SIZE, ZIP64_END_LOCATOR_SIGNATURE)) {
    RefuseZip(zip, "ZIP64 records are not supported");
  }
  if (GetLe16(end + END_ENTRIES_TOTAL) == ZIP64_COUNT_MARK || GetLe16(end + END_ENTRIES_ON_DISK) == ZIP64_COUNT_MARK ||
      GetLe32(end + END_CENTRAL_SIZE) == ZIP64_SIZE_MARK || GetLe32(end + END_CENTRAL_OFFSET) == ZIP64_SIZE_MARK) {
    RefuseZip(zip, "ZIP64 records are not supported");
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
  if (fault == RECORD_UNSUPPORTED_METHOD) {
    RefuseZip(zip, "member " + name + " uses method " + std::to_string(fields.Method) +
                       ", only stored and deflated are supported");
  }
  if (fault == RECORD_FOLDER_WITH_DATA) RefuseZip(zip, "folder " + name + " carries data");
}

CentralEntry ReadCentralEntry(const ZipFile& zip, size_t at, int64_t shift) {
  const uint8_t* record = RecordAt(zip, at, CENTRAL_RECORD_SIZE, "central directory");
  if (GetLe32(record) != ZIP_CENTRAL_HEADER_SIGNATURE) RefuseZip(zip, "central directory is damaged");
  uint16_t nameLength = GetLe16(record + CENTRAL_NAME_LENGTH);
  uint16_t extraLength = GetLe16(record + CENTRAL_EXTRA_LENGTH);
  RecordAt(zip, at, CENTRAL_RECORD_SIZE + nameLength + extraLength, "central directory");
  LocalHeaderRecord fields = FieldsAt(record + CENTRAL_VERSION);
  CentralEntry entry{at, 0, fields.Flags, fields.Crc32, fields.CompressedSize, fields.UncompressedSize,
                     std::string(reinterpret_cast<const char*>(record + CENTRAL_RECORD_SIZE), nameLength)};
  uint32_t statedOffset = GetLe32(record + CENTRAL_LOCAL_OFFSET);
  if (entry.packedSize == ZIP64_SIZE_MARK || entry.unpackedSize == ZIP64_SIZE_MARK || statedOffset == ZIP64_SIZE_MARK ||
      ExtraHoldsZip64Block(record + CENTRAL_RECORD_SIZE + nameLength, extraLength)) {
    RefuseZip(zip, "member " + entry.name + " has ZIP64 fields, which are not supported");
  }
  if (GetLe16(record + CENTRAL_DISK_START) != 0) RefuseZip(zip, "archives on several disks are not supported");
  CheckEntryRule(zip, fields, entry.name);
  CheckMemberName(entry.name);
  int64_t localAt = int64_t(statedOffset) + shift;
  if (localAt < 0) RefuseZip(zip, "member " + entry.name + " has a local header offset outside the file");
  entry.localAt = uint64_t(localAt);
  return entry;
}

// The central directory records, from directoryAt up to the end record.
std::vector<CentralEntry> ReadCentralDirectory(const ZipFile& zip, size_t directoryAt, size_t endAt, int64_t shift) {
  uint16_t count = GetLe16(zip.bytes.data() + endAt + END_ENTRIES_TOTAL);
  std::vector<CentralEntry> entries;
  std::set<std::string> seen;
  size_t at = directoryAt;
  for (uint16_t index = 0; index < count; ++index) {
    entries.push_back(ReadCentralEntry(zip, at, shift));
    CheckUniqueName(entries.back().name, seen);
    at += CentralRecordSize(zip.bytes.data() + at + ZIP_SIGNATURE_SIZE);
  }
  if (at != endAt) RefuseZip(zip, "central directory does not end at the end record");
  return entries;
}

// Checks the member's local header against its central record and gives
// the position right behind the member (its data descriptor included).
uint64_t CheckLocalRecord(const ZipFile& zip, const CentralEntry& entry) {
  const uint8_t* record = RecordAt(zip, entry.localAt, LOCAL_HEADER_SIZE, "local header");
  if (GetLe32(record) != ZIP_LOCAL_HEADER_SIGNATURE) RefuseZip(zip, "no local header for member " + entry.name);
  LocalHeaderRecord header = FieldsAt(record + ZIP_SIGNATURE_SIZE);
  RecordAt(zip, entry.localAt, uint64_t(LOCAL_HEADER_SIZE) + header.NameLength + header.ExtraLength, "local header");
  CheckEntryRule(zip, header, entry.name);
  if (ExtraHoldsZip64Block(record + LOCAL_HEADER_SIZE + header.NameLength, header.ExtraLength)) {
    RefuseZip(zip, "member " + entry.name + " has ZIP64 fields, which are not supported");
  }
  if ((header.Flags & ZIP_FLAG_DATA_DESCRIPTOR) && header.Crc32 == 0 && header.CompressedSize == 0 &&
      header.UncompressedSize == 0 && (entry.packedSize != 0 || entry.crc != 0)) {
    RefuseZip(zip, "local header of member " + entry.name + " lacks its sizes (they are only in the data descriptor)");
  }
  std::string localName(reinterpret_cast<const char*>(record + LOCAL_HEADER_SIZE), header.NameLength);
  constexpr uint16_t SHARED_FLAGS = ZIP_FLAG_DATA_DESCRIPTOR | ZIP_FLAG_ENCRYPTED;
  if (localName != entry.name || header.Crc32 != entry.crc || header.CompressedSize != entry.packedSize ||
      header.UncompressedSize != entry.unpackedSize || ((header.Flags ^ entry.flags) & SHARED_FLAGS) != 0) {
    RefuseZip(zip, "local header of member " + entry.name + " differs from its central directory record");
  }
  uint64_t recordEnd = entry.localAt + LocalRecordSize(header);
  uint64_t dataEnd = recordEnd - DescriptorSize(header);
  RecordAt(zip, entry.localAt, dataEnd - entry.localAt, "member data");
  if (dataEnd == recordEnd) return recordEnd;
  RecordAt(zip, dataEnd, DATA_DESCRIPTOR_SIZE, "data descriptor");
  if (!HasSignature(zip, dataEnd, ZIP_DATA_DESCRIPTOR_SIGNATURE)) {
    RefuseZip(zip, "data descriptor of member " + entry.name + " has no signature");
  }
  return recordEnd;
}

// Names are kept as stored. A name without the UTF-8 flag that is UTF-8
// and that a Unicode Path field (in the local header or the central
// record) confirms gets the flag, so that it unpacks under its real name
// rather than as OEM characters; a flagged name must be UTF-8. The stub
// goes by the local header's flag.
bool TakesUtf8Flag(const ZipFile& zip, const CentralEntry& entry) {
  const uint8_t* local = zip.bytes.data() + entry.localAt;
  uint16_t flags = GetLe16(local + LOCAL_FLAGS);
  std::string problem = NameEncodingProblem(entry.name, flags);
  if (!problem.empty()) RefuseZip(zip, problem);
  if ((flags & ZIP_FLAG_UTF8_NAME) || IsAsciiName(entry.name) || !IsUtf8Name(entry.name)) return false;
  const uint8_t* central = zip.bytes.data() + entry.recordAt;
  return ConfirmsUtf8Name(local + LOCAL_HEADER_SIZE + entry.name.size(), GetLe16(local + LOCAL_EXTRA_LENGTH),
                          entry.name) ||
         ConfirmsUtf8Name(central + CENTRAL_RECORD_SIZE + entry.name.size(), GetLe16(central + CENTRAL_EXTRA_LENGTH),
                          entry.name);
}

void SetUtf8Flag(uint8_t* field) { PutLe16(field, uint16_t(GetLe16(field) | ZIP_FLAG_UTF8_NAME)); }

// Bytes at expected that no directory record accounts for, between two
// records or before the directory. A local header there is one that the
// self-extractor would unpack and that no other reader would list.
[[noreturn]] void RefuseGap(const ZipFile& zip, uint64_t expected) {
  if (HasSignature(zip, expected, ZIP_LOCAL_HEADER_SIGNATURE)) {
    RefuseZip(zip, "the local header at offset " + std::to_string(expected) + " is not in the central directory");
  }
  RefuseZip(zip, "records do not follow each other without gaps");
}

// Checks that the local records follow each other without gaps up to the
// central directory; gives the position of the first one.
uint64_t CheckLocalRecords(const ZipFile& zip, std::vector<CentralEntry> entries, size_t directoryAt) {
  std::sort(entries.begin(), entries.end(),
            [](const CentralEntry& a, const CentralEntry& b) { return a.localAt < b.localAt; });
  uint64_t first = entries.empty() ? directoryAt : entries.front().localAt;
  uint64_t expected = first;
  for (const CentralEntry& entry : entries) {
    if (entry.localAt != expected) RefuseGap(zip, expected);
    expected = CheckLocalRecord(zip, entry);
  }
  if (expected != directoryAt) RefuseGap(zip, expected);
  return first;
}

// The names as the program will meet them: with the UTF-8 flag the copy
// gives them, converted as it converts them.
std::vector<CopiedName> CopiedNames(const ZipFile& zip, const std::vector<CentralEntry>& entries) {
  std::vector<CopiedName> names;
  for (const CentralEntry& entry : entries) {
    uint16_t flags = GetLe16(zip.bytes.data() + entry.localAt + LOCAL_FLAGS);
    if (TakesUtf8Flag(zip, entry)) flags |= ZIP_FLAG_UTF8_NAME;
    names.push_back({entry.name, UnpackedName(entry.name, flags)});
  }
  return names;
}

}  // namespace

ZipLayout CopyZipArchive(BuildOutput& output, const std::string& path, const std::string& folder) {
  ZipFile zip{path, ReadInputFile(path)};
  size_t endAt = FindEndRecord(zip);
  CheckEndRecord(zip, endAt);
  const uint8_t* end = zip.bytes.data() + endAt;
  size_t directoryAt = endAt - GetLe32(end + END_CENTRAL_SIZE);
  // Offsets in the file may count from elsewhere (data put in front of a
  // plain archive); the central directory's real place gives the shift.
  int64_t shift = int64_t(directoryAt) - int64_t(GetLe32(end + END_CENTRAL_OFFSET));
  std::vector<CentralEntry> entries = ReadCentralDirectory(zip, directoryAt, endAt, shift);
  uint64_t first = CheckLocalRecords(zip, entries, directoryAt);
  CheckCopiedNames(zip.path, CopiedNames(zip, entries), folder);

  uint64_t base = output.position;
  CheckZipOffset(base + (zip.bytes.size() - first));
  std::vector<uint8_t> copy(zip.bytes.begin() + first, zip.bytes.end());
  ZipLayout layout{};
  for (const CentralEntry& entry : entries) {
    PutLe32(copy.data() + (entry.recordAt - first) + CENTRAL_LOCAL_OFFSET, uint32_t(entry.localAt - first + base));
    if (TakesUtf8Flag(zip, entry)) {
      SetUtf8Flag(copy.data() + (entry.localAt - first) + LOCAL_FLAGS);
      SetUtf8Flag(copy.data() + (entry.recordAt - first) + CENTRAL_FLAGS);
    }
    bool directory = NameIsFolder(entry.name.c_str());
    layout.members += 1;
    layout.folders += directory ? 1 : 0;
    layout.encryptedMembers += (entry.flags & ZIP_FLAG_ENCRYPTED) ? 1 : 0;
    layout.unpackedBytes += entry.unpackedSize;
    layout.packedBytes += entry.packedSize;
  }
  PutLe32(copy.data() + (endAt - first) + END_CENTRAL_OFFSET, uint32_t(directoryAt - first + base));
  layout.endRecordOffset = uint32_t(endAt - first + base);
  WriteOutput(output, copy);
  return layout;
}
