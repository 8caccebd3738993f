// Writing and reading the version resource block (see version_resource.h).
// The texts are turned from UTF-8 into UTF-16 here and back, so that the
// fields keep the tool's one encoding everywhere else.
#include "tools/fardel-sfx/read/version_resource.h"

#include "platform/utf8.h"
#include "tools/fardel-sfx/shared/byte_order.h"

namespace {

constexpr uint16_t TEXT_VALUE = 1;
constexpr uint16_t BINARY_VALUE = 0;
constexpr size_t NODE_HEADER_SIZE = 6;
constexpr size_t NODE_ALIGNMENT = 4;
constexpr size_t UNIT_SIZE = 2;   // bytes of a UTF-16 unit

constexpr char ROOT_KEY[] = "VS_VERSION_INFO";
constexpr char STRINGS_KEY[] = "StringFileInfo";
constexpr char TABLE_KEY[] = "040904B0";
constexpr char VARIABLES_KEY[] = "VarFileInfo";
constexpr char TRANSLATION_KEY[] = "Translation";
constexpr uint16_t LANGUAGE_US_ENGLISH = 0x0409;
constexpr uint16_t CODE_PAGE_UTF16 = 0x04B0;

constexpr uint32_t FIXED_SIGNATURE = 0xFEEF04BD;
constexpr uint32_t FIXED_STRUCTURE_VERSION = 0x00010000;
constexpr uint32_t FIXED_FLAGS_MASK = 0x3F;
constexpr uint32_t OS_NT_WINDOWS32 = 0x00040004;
constexpr uint32_t FILE_TYPE_APP = 1;
constexpr size_t FIXED_INFO_SIZE = 52;
constexpr size_t FIXED_FILE_VERSION_AT = 8;   // the two words of the file version

constexpr char FILE_VERSION_KEY[] = "FileVersion";
constexpr char PRODUCT_VERSION_KEY[] = "ProductVersion";

constexpr uint32_t FIRST_SURROGATE = 0xD800;
constexpr uint32_t FIRST_LOW_SURROGATE = 0xDC00;
constexpr uint32_t LAST_SURROGATE = 0xDFFF;
constexpr uint32_t FIRST_SUPPLEMENTARY = 0x10000;
constexpr uint32_t SURROGATE_BITS = 10;          // bits of the code point in each unit of a pair
constexpr uint32_t SURROGATE_MASK = 0x3FF;
constexpr uint32_t REPLACEMENT = 0xFFFD;

// The table's texts in the order the table holds them; FileVersion
// stands behind the first TEXTS_BEFORE_FILE_VERSION of them and
// ProductVersion behind the last, where their keys sort.
struct TextField {
  const char* key;
  std::string VersionFields::*text;
};
const TextField TEXTS[] = {{"CompanyName", &VersionFields::company},
                           {"FileDescription", &VersionFields::description},
                           {"LegalCopyright", &VersionFields::copyright},
                           {"ProductName", &VersionFields::productName}};
constexpr size_t TEXT_COUNT = sizeof(TEXTS) / sizeof(TEXTS[0]);
constexpr size_t TEXTS_BEFORE_FILE_VERSION = 2;

// Each character of text, a malformed byte as U+FFFD.
std::u16string Utf16Of(const std::string& text) {
  std::u16string units;
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint = REPLACEMENT;
    uint32_t length = Utf8Character(text.c_str() + at, &codePoint);
    at += length == 0 ? 1 : length;
    if (codePoint < FIRST_SUPPLEMENTARY) {
      units.push_back(char16_t(codePoint));
    } else {
      codePoint -= FIRST_SUPPLEMENTARY;
      units.push_back(char16_t(FIRST_SURROGATE + (codePoint >> SURROGATE_BITS)));
      units.push_back(char16_t(FIRST_LOW_SURROGATE + (codePoint & SURROGATE_MASK)));
    }
  }
  return units;
}

// The UTF-8 form of codePoint: the lead byte of the shortest form that
// holds it, then six bits in each continuation byte.
void AppendUtf8(std::string& out, uint32_t codePoint) {
  using namespace utf8_rules;
  if (codePoint < FIRST_NON_ASCII) {
    out.push_back(char(codePoint));
    return;
  }
  uint32_t form = 0;
  while (form + 1 < FORM_COUNT && codePoint >= FORMS[form + 1].lowest) ++form;
  uint32_t shift = CONTINUATION_SHIFT * (form + 1);
  out.push_back(char(FORMS[form].lead | (codePoint >> shift)));
  while (shift > 0) {
    shift -= CONTINUATION_SHIFT;
    out.push_back(char(CONTINUATION_BITS | ((codePoint >> shift) & static_cast<uint8_t>(~CONTINUATION_MASK))));
  }
}

// Each character of units; a surrogate without its pair as U+FFFD.
std::string Utf8Of(const std::u16string& units) {
  std::string text;
  for (size_t at = 0; at < units.size(); ++at) {
    uint32_t unit = units[at];
    bool high = unit >= FIRST_SURROGATE && unit < FIRST_LOW_SURROGATE;
    bool low = unit >= FIRST_LOW_SURROGATE && unit <= LAST_SURROGATE;
    if (high && at + 1 < units.size() && units[at + 1] >= FIRST_LOW_SURROGATE && units[at + 1] <= LAST_SURROGATE) {
      uint32_t next = units[++at];
      AppendUtf8(text, FIRST_SUPPLEMENTARY + ((unit - FIRST_SURROGATE) << SURROGATE_BITS) + (next - FIRST_LOW_SURROGATE));
    } else {
      AppendUtf8(text, high || low ? REPLACEMENT : unit);
    }
  }
  return text;
}

void PadToNode(std::vector<uint8_t>& out) {
  while (out.size() % NODE_ALIGNMENT != 0) out.push_back(0);
}

void AppendUnits(std::vector<uint8_t>& out, const std::u16string& units) {
  for (char16_t unit : units) AppendLe16(out, uint16_t(unit));
  AppendLe16(out, 0);
}

// One node: its header, key and value; its children follow through
// AppendChild, and EndNode sets its length once they are in.
size_t StartNode(std::vector<uint8_t>& out, const char* key, uint16_t kind, uint16_t valueLength) {
  PadToNode(out);
  size_t start = out.size();
  AppendLe16(out, 0);
  AppendLe16(out, valueLength);
  AppendLe16(out, kind);
  AppendUnits(out, Utf16Of(key));
  PadToNode(out);
  return start;
}

void EndNode(std::vector<uint8_t>& out, size_t start) { PutLe16(out.data() + start, uint16_t(out.size() - start)); }

void AppendString(std::vector<uint8_t>& out, const char* key, const std::string& text) {
  std::u16string units = Utf16Of(text);
  size_t start = StartNode(out, key, TEXT_VALUE, uint16_t(units.size() + 1));
  AppendUnits(out, units);
  EndNode(out, start);
}

void AppendTexts(std::vector<uint8_t>& out, const VersionFields& fields, size_t first, size_t end) {
  for (size_t index = first; index < end; ++index) {
    const std::string& text = fields.*TEXTS[index].text;
    if (!text.empty()) AppendString(out, TEXTS[index].key, text);
  }
}

void AppendFixedInfo(std::vector<uint8_t>& out, const uint16_t version[VERSION_PARTS]) {
  uint32_t high = (uint32_t(version[0]) << 16) | version[1];
  uint32_t low = (uint32_t(version[2]) << 16) | version[3];
  const uint32_t words[] = {FIXED_SIGNATURE, FIXED_STRUCTURE_VERSION, high, low, high, low,
                            FIXED_FLAGS_MASK, 0, OS_NT_WINDOWS32, FILE_TYPE_APP, 0, 0, 0};
  for (uint32_t word : words) AppendLe32(out, word);
}

void AppendStringTable(std::vector<uint8_t>& out, const VersionFields& fields) {
  size_t strings = StartNode(out, STRINGS_KEY, TEXT_VALUE, 0);
  size_t table = StartNode(out, TABLE_KEY, TEXT_VALUE, 0);
  std::string number = VersionNumberText(fields.version);
  AppendTexts(out, fields, 0, TEXTS_BEFORE_FILE_VERSION);
  if (fields.versionStrings) AppendString(out, FILE_VERSION_KEY, number);
  AppendTexts(out, fields, TEXTS_BEFORE_FILE_VERSION, TEXT_COUNT);
  if (fields.versionStrings) AppendString(out, PRODUCT_VERSION_KEY, number);
  EndNode(out, table);
  EndNode(out, strings);
}

void AppendTranslation(std::vector<uint8_t>& out) {
  size_t variables = StartNode(out, VARIABLES_KEY, TEXT_VALUE, 0);
  size_t translation = StartNode(out, TRANSLATION_KEY, BINARY_VALUE, 4);
  AppendLe16(out, LANGUAGE_US_ENGLISH);
  AppendLe16(out, CODE_PAGE_UTF16);
  EndNode(out, translation);
  EndNode(out, variables);
}

// A node as read: where its key, value and children lie in the block.
struct Node {
  std::u16string key;
  uint16_t kind;
  size_t value;         // offset of the value
  size_t valueSize;     // in bytes
  size_t children;      // offset of the first child
  size_t end;           // offset past the node
};

size_t Aligned(size_t offset) { return (offset + NODE_ALIGNMENT - 1) / NODE_ALIGNMENT * NODE_ALIGNMENT; }

bool ReadNode(const std::vector<uint8_t>& block, size_t at, size_t limit, Node* node) {
  if (at + NODE_HEADER_SIZE > limit) return false;
  size_t length = GetLe16(block.data() + at);
  uint16_t valueLength = GetLe16(block.data() + at + 2);
  node->kind = GetLe16(block.data() + at + 4);
  node->end = at + length;
  if (length < NODE_HEADER_SIZE || node->end > limit) return false;
  node->key.clear();
  size_t key = at + NODE_HEADER_SIZE;
  for (; key + UNIT_SIZE <= node->end && GetLe16(block.data() + key) != 0; key += UNIT_SIZE) {
    node->key.push_back(char16_t(GetLe16(block.data() + key)));
  }
  if (key + UNIT_SIZE > node->end) return false;
  node->value = Aligned(key + UNIT_SIZE);
  node->valueSize = node->kind == TEXT_VALUE ? size_t(valueLength) * UNIT_SIZE : valueLength;
  if (node->value + node->valueSize > node->end) return false;
  node->children = Aligned(node->value + node->valueSize);
  return true;
}

// The child of parent whose key is key.
bool FindChild(const std::vector<uint8_t>& block, const Node& parent, const char* key, Node* found) {
  std::u16string wanted = Utf16Of(key);
  for (size_t at = parent.children; at < parent.end; at = Aligned(found->end)) {
    if (!ReadNode(block, at, parent.end, found)) return false;
    if (found->key == wanted) return true;
  }
  return false;
}

// A text value without its terminator.
std::string TextOf(const std::vector<uint8_t>& block, const Node& node) {
  std::u16string units;
  for (size_t at = node.value; at + UNIT_SIZE <= node.value + node.valueSize; at += UNIT_SIZE) {
    uint16_t unit = GetLe16(block.data() + at);
    if (unit == 0) break;
    units.push_back(char16_t(unit));
  }
  return Utf8Of(units);
}

void ReadStrings(const std::vector<uint8_t>& block, const Node& root, VersionFields* fields) {
  Node strings;
  Node table;
  if (!FindChild(block, root, STRINGS_KEY, &strings) || strings.children >= strings.end) return;
  if (!ReadNode(block, strings.children, strings.end, &table)) return;
  for (const TextField& field : TEXTS) {
    Node text;
    if (FindChild(block, table, field.key, &text)) fields->*field.text = TextOf(block, text);
  }
  Node version;
  fields->versionStrings = FindChild(block, table, PRODUCT_VERSION_KEY, &version);
}

}  // namespace

std::vector<uint8_t> EncodeVersionInfo(const VersionFields& fields) {
  std::vector<uint8_t> out;
  size_t root = StartNode(out, ROOT_KEY, BINARY_VALUE, uint16_t(FIXED_INFO_SIZE));
  AppendFixedInfo(out, fields.version);
  AppendStringTable(out, fields);
  AppendTranslation(out);
  EndNode(out, root);
  return out;
}

bool DecodeVersionInfo(const std::vector<uint8_t>& block, VersionFields* fields) {
  *fields = VersionFields{};
  Node root;
  if (!ReadNode(block, 0, block.size(), &root) || root.key != Utf16Of(ROOT_KEY)) return false;
  if (root.valueSize != FIXED_INFO_SIZE || GetLe32(block.data() + root.value) != FIXED_SIGNATURE) return false;
  uint32_t high = GetLe32(block.data() + root.value + FIXED_FILE_VERSION_AT);
  uint32_t low = GetLe32(block.data() + root.value + FIXED_FILE_VERSION_AT + 4);
  const uint16_t version[VERSION_PARTS] = {uint16_t(high >> 16), uint16_t(high), uint16_t(low >> 16), uint16_t(low)};
  for (size_t part = 0; part < VERSION_PARTS; ++part) fields->version[part] = version[part];
  ReadStrings(block, root, fields);
  return true;
}

std::string VersionNumberText(const uint16_t version[VERSION_PARTS]) {
  std::string text;
  for (size_t part = 0; part < VERSION_PARTS; ++part) text += (part == 0 ? "" : ".") + std::to_string(version[part]);
  return text;
}
