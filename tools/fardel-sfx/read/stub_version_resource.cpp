// Finding and replacing a stub image's version resource (see
// stub_version_resource.h). Only the parts of the PE32 format the walk
// needs are read: the optional header's alignments, sizes and checksum,
// the section table, and the resource tree's three levels (type, name,
// language) down to the first entry of type RT_VERSION.
#include "tools/fardel-sfx/read/stub_version_resource.h"

#include <algorithm>

#include "common/byte_order.h"
#include "common/sfx_header.h"
#include "tools/fardel-sfx/read/pe_signature_fields.h"

namespace {

constexpr size_t FILE_HEADER_DISTANCE = 4;         // behind the "PE\0\0" signature
constexpr size_t SECTION_COUNT_FIELD = 2;          // within the file header
constexpr size_t OPTIONAL_SIZE_FIELD = 16;
constexpr size_t FILE_HEADER_SIZE = 20;
static_assert(FILE_HEADER_DISTANCE + FILE_HEADER_SIZE == PE_OPTIONAL_HEADER_DISTANCE, "the optional header follows");
constexpr size_t OPT_SIZE_OF_CODE = 4;
constexpr size_t OPT_SIZE_OF_INITIALIZED_DATA = 8;
constexpr size_t OPT_FILE_ALIGNMENT = 36;
constexpr size_t OPT_SIZE_OF_IMAGE = 56;
constexpr size_t OPT_CHECKSUM = PE_CHECKSUM_DISTANCE - PE_OPTIONAL_HEADER_DISTANCE;
constexpr size_t OPT_DIRECTORY_COUNT = 92;
constexpr size_t OPT_DIRECTORIES = 96;
constexpr size_t DIRECTORY_SIZE = 8;
constexpr uint32_t RESOURCE_DIRECTORY = 2;

constexpr size_t SECTION_HEADER_SIZE = 40;
constexpr size_t SECTION_VIRTUAL_SIZE = 8;
constexpr size_t SECTION_ADDRESS = 12;
constexpr size_t SECTION_RAW_SIZE = 16;
constexpr size_t SECTION_RAW_OFFSET = 20;
constexpr size_t SECTION_FLAGS = 36;
constexpr uint32_t SECTION_CODE = 0x20;
constexpr uint32_t SECTION_INITIALIZED_DATA = 0x40;

constexpr size_t TABLE_HEADER_SIZE = 16;           // a resource directory table
constexpr size_t TABLE_NAMED_COUNT = 12;
constexpr size_t TABLE_NUMBERED_COUNT = 14;
constexpr size_t TABLE_ENTRY_SIZE = 8;
constexpr uint32_t SUBTABLE_FLAG = 0x80000000;
constexpr size_t DATA_ENTRY_SIZE = 16;
constexpr uint32_t RT_VERSION = 16;
constexpr uint32_t BLOCK_ALIGNMENT = 4;

constexpr char NO_VERSION_RESOURCE[] = "the stub has no version resource";

struct Section {
  size_t header;        // file offset of its header
  uint32_t address;
  uint32_t virtualSize;
  uint32_t rawSize;
  uint32_t rawOffset;
};

struct Headers {
  size_t optional;      // file offset of the optional header
  std::vector<Section> sections;
};

bool Holds(const std::vector<uint8_t>& image, size_t offset, size_t size) {
  return offset <= image.size() && size <= image.size() - offset;
}

uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

bool ReadHeaders(const std::vector<uint8_t>& image, Headers* headers) {
  if (!Holds(image, PE_HEADER_OFFSET_FIELD, 4)) return false;
  size_t fileHeader = size_t(GetLe32(image.data() + PE_HEADER_OFFSET_FIELD)) + FILE_HEADER_DISTANCE;
  if (!Holds(image, fileHeader, FILE_HEADER_SIZE)) return false;
  uint16_t count = GetLe16(image.data() + fileHeader + SECTION_COUNT_FIELD);
  headers->optional = fileHeader + FILE_HEADER_SIZE;
  size_t table = headers->optional + GetLe16(image.data() + fileHeader + OPTIONAL_SIZE_FIELD);
  if (!Holds(image, headers->optional, OPT_DIRECTORIES) || !Holds(image, table, size_t(count) * SECTION_HEADER_SIZE)) {
    return false;
  }
  headers->sections.clear();
  for (size_t index = 0; index < count; ++index) {
    const uint8_t* at = image.data() + table + index * SECTION_HEADER_SIZE;
    headers->sections.push_back(Section{table + index * SECTION_HEADER_SIZE, GetLe32(at + SECTION_ADDRESS),
                                        GetLe32(at + SECTION_VIRTUAL_SIZE), GetLe32(at + SECTION_RAW_SIZE),
                                        GetLe32(at + SECTION_RAW_OFFSET)});
  }
  return true;
}

// The section whose file data holds [rva, rva + size).
const Section* SectionOf(const Headers& headers, uint32_t rva, uint32_t size) {
  for (const Section& section : headers.sections) {
    if (rva >= section.address && uint64_t(rva) - section.address + size <= section.rawSize) return &section;
  }
  return nullptr;
}

bool FileOffsetOf(const std::vector<uint8_t>& image, const Headers& headers, uint32_t rva, uint32_t size,
                  size_t* offset) {
  const Section* section = SectionOf(headers, rva, size);
  if (section == nullptr) return false;
  *offset = size_t(section->rawOffset) + (rva - section->address);
  return Holds(image, *offset, size);
}

// The entry of table (an offset within the tree) for the number id, or
// its first numbered one when id is 0; the entry's target, or false.
bool TableEntry(const std::vector<uint8_t>& image, size_t tree, uint32_t treeSize, uint32_t table, uint32_t id,
                uint32_t* target) {
  if (uint64_t(table) + TABLE_HEADER_SIZE > treeSize) return false;
  const uint8_t* header = image.data() + tree + table;
  uint32_t named = GetLe16(header + TABLE_NAMED_COUNT);
  uint32_t numbered = GetLe16(header + TABLE_NUMBERED_COUNT);
  for (uint32_t index = named; index < named + numbered; ++index) {
    uint64_t entry = uint64_t(table) + TABLE_HEADER_SIZE + uint64_t(index) * TABLE_ENTRY_SIZE;
    if (entry + TABLE_ENTRY_SIZE > treeSize) return false;
    if (id != 0 && GetLe32(image.data() + tree + entry) != id) continue;
    *target = GetLe32(image.data() + tree + entry + 4);
    return true;
  }
  return false;
}

// The data entry's offset within the tree: type RT_VERSION, its first
// name, that name's first language.
bool VersionDataEntry(const std::vector<uint8_t>& image, size_t tree, uint32_t treeSize, uint32_t* entry) {
  uint32_t target = SUBTABLE_FLAG;
  const uint32_t ids[] = {RT_VERSION, 0, 0};
  for (uint32_t id : ids) {
    if (!(target & SUBTABLE_FLAG) || !TableEntry(image, tree, treeSize, target & ~SUBTABLE_FLAG, id, &target)) {
      return false;
    }
  }
  *entry = target;
  return !(target & SUBTABLE_FLAG) && uint64_t(target) + DATA_ENTRY_SIZE <= treeSize;
}

std::string Find(const std::vector<uint8_t>& image, const Headers& headers, VersionResourcePlace* place) {
  const uint8_t* optional = image.data() + headers.optional;
  if (GetLe32(optional + OPT_DIRECTORY_COUNT) <= RESOURCE_DIRECTORY) return NO_VERSION_RESOURCE;
  const uint8_t* directory = optional + OPT_DIRECTORIES + RESOURCE_DIRECTORY * DIRECTORY_SIZE;
  uint32_t treeSize = GetLe32(directory + 4);
  size_t tree;
  uint32_t entry;
  if (treeSize == 0 || !FileOffsetOf(image, headers, GetLe32(directory), treeSize, &tree)) return NO_VERSION_RESOURCE;
  if (!VersionDataEntry(image, tree, treeSize, &entry)) return NO_VERSION_RESOURCE;
  place->entry = tree + entry;
  place->size = GetLe32(image.data() + place->entry + 4);
  if (!FileOffsetOf(image, headers, GetLe32(image.data() + place->entry), place->size, &place->offset)) {
    return "the stub's version resource lies outside its file data";
  }
  return "";
}

// Where the next section starts in memory behind section, or the image's end.
uint32_t RoomEnd(const std::vector<uint8_t>& image, const Headers& headers, const Section& section) {
  uint32_t end = GetLe32(image.data() + headers.optional + OPT_SIZE_OF_IMAGE);
  for (const Section& other : headers.sections) {
    if (other.address > section.address) end = std::min(end, other.address);
  }
  return end;
}

// Grows section's file data by whole blocks of the file alignment so that
// it holds block behind its last byte; the RVA where the block went, or
// the reason it cannot.
std::string Append(std::vector<uint8_t>* image, const Headers& headers, const Section& section,
                   const std::vector<uint8_t>& block, uint32_t* rva, bool* roomShort) {
  if (uint64_t(section.rawOffset) + section.rawSize != image->size()) {
    return "the stub's version resource lies in a section that does not end the file";
  }
  uint64_t start = AlignUp(section.virtualSize, BLOCK_ALIGNMENT);
  uint32_t roomEnd = RoomEnd(*image, headers, section);
  uint64_t room = roomEnd > section.address ? roomEnd - section.address : 0;
  uint64_t roomLeft = room > start ? room - start : 0;
  if (block.size() > roomLeft) {
    *roomShort = true;
    return "the version resource takes " + std::to_string(block.size()) + " bytes, more than the " +
           std::to_string(roomLeft) + " the stub leaves for it";
  }
  uint8_t* optional = image->data() + headers.optional;
  uint32_t fileAlignment = GetLe32(optional + OPT_FILE_ALIGNMENT);
  if (fileAlignment == 0) return "the stub's file alignment is 0";
  uint32_t end = uint32_t(start + block.size());
  uint32_t rawSize = uint32_t(std::max<uint64_t>(section.rawSize, AlignUp(end, fileAlignment)));
  uint32_t flags = GetLe32(image->data() + section.header + SECTION_FLAGS);
  size_t sizeField = (flags & SECTION_CODE) ? OPT_SIZE_OF_CODE : OPT_SIZE_OF_INITIALIZED_DATA;
  PutLe32(optional + sizeField, GetLe32(optional + sizeField) + (rawSize - section.rawSize));
  PutLe32(image->data() + section.header + SECTION_VIRTUAL_SIZE, end);
  PutLe32(image->data() + section.header + SECTION_RAW_SIZE, rawSize);
  image->resize(size_t(section.rawOffset) + rawSize, 0);
  std::copy(block.begin(), block.end(), image->begin() + section.rawOffset + start);
  *rva = section.address + uint32_t(start);
  return "";
}

}  // namespace

std::string FindVersionResource(const std::vector<uint8_t>& image, VersionResourcePlace* place) {
  Headers headers;
  if (!ReadHeaders(image, &headers)) return "the stub has no PE32 headers";
  return Find(image, headers, place);
}

std::vector<uint8_t> VersionResourceBlock(const std::vector<uint8_t>& image, const VersionResourcePlace& place) {
  return std::vector<uint8_t>(image.begin() + place.offset, image.begin() + place.offset + place.size);
}

std::string PlaceVersionResource(std::vector<uint8_t>* image, const std::vector<uint8_t>& block, bool* roomShort) {
  *roomShort = false;
  Headers headers;
  VersionResourcePlace place;
  std::string problem = FindVersionResource(*image, &place);
  if (!problem.empty() || !ReadHeaders(*image, &headers)) return problem;
  uint32_t rva = GetLe32(image->data() + place.entry);
  if (block.size() > place.size) {
    problem = Append(image, headers, *SectionOf(headers, rva, place.size), block, &rva, roomShort);
    if (!problem.empty()) return problem;
    std::fill_n(image->begin() + place.offset, place.size, 0);
  } else {
    std::fill_n(image->begin() + place.offset, place.size, 0);
    std::copy(block.begin(), block.end(), image->begin() + place.offset);
  }
  PutLe32(image->data() + place.entry, rva);
  PutLe32(image->data() + place.entry + 4, uint32_t(block.size()));
  size_t checksum = headers.optional + OPT_CHECKSUM;
  PutLe32(image->data() + checksum, PeChecksum(*image, checksum));
  return "";
}

uint32_t PeChecksum(const std::vector<uint8_t>& image, size_t field) {
  uint32_t sum = 0;
  for (size_t at = 0; at < image.size(); at += 2) {
    if (at >= field && at < field + 4) continue;
    sum += at + 1 < image.size() ? GetLe16(image.data() + at) : image[at];
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum + uint32_t(image.size());
}
