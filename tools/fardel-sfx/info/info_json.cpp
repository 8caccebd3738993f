// The info command's JSON form: one object with the header fields as
// numbers, the code pages in force, the checks, the trailer texts, the
// members, the pairs of names that are one on Windows and the verdict.
// Member names and trailer texts are written as they unpack and show
// under the code pages in force, in UTF-8: their characters as \u
// escapes, a malformed byte as the code point of its value. Other texts
// from the file are escaped byte for byte, bytes from 0x80 on as the code
// points of the same value, so that the output is valid JSON whatever the
// file holds.
#include <cstdio>

#include "common/zip_format.h"
#include "platform/utf8.h"
#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/read/archive_folder.h"
#include "tools/fardel-sfx/shared/dos_time.h"
#include "tools/fardel-sfx/info/info_report.h"
#include "tools/fardel-sfx/shared/member_names.h"
#include "tools/fardel-sfx/read/startup_verdict.h"

namespace {

// Prints the report to standard output piece by piece, without building the object in memory.
// PrintInfoJson calls the part printers in a fixed order; each part ends with a comma, and the
// start-up verdict comes last and closes the object, so a new part belongs before it. Parts that
// do not apply are printed as null or empty lists, which keeps the same top-level keys in every
// report. Texts from the file pass through Json or JsonText, which differ in how they split bytes
// into code points and share AppendCodePoint for the escaping.
constexpr unsigned char FIRST_PLAIN = 0x20;
constexpr unsigned char LAST_PLAIN = 0x7E;
constexpr uint32_t FIRST_SUPPLEMENTARY = 0x10000;   // written as a surrogate pair
constexpr uint32_t HIGH_SURROGATE = 0xD800;
constexpr uint32_t LOW_SURROGATE = 0xDC00;
constexpr uint32_t SURROGATE_BITS = 10;
constexpr uint32_t SURROGATE_MASK = 0x3FF;

// A UTF-16 code unit as JSON's \uXXXX.
void AppendEscape(std::string& out, uint32_t unit) {
  static const char HEX_DIGITS[] = "0123456789abcdef";
  constexpr uint32_t UNIT_DIGITS = 4, DIGIT_BITS = 4, DIGIT_MASK = 0xF;
  out += "\\u";
  for (uint32_t digit = UNIT_DIGITS; digit-- > 0;) out += HEX_DIGITS[(unit >> (digit * DIGIT_BITS)) & DIGIT_MASK];
}

void AppendCodePoint(std::string& out, uint32_t codePoint) {
  // Tested first, because both characters lie in the plain range below and would otherwise go out
  // bare and break the string.
  if (codePoint == '"' || codePoint == '\\') {
    out += '\\';
    out += char(codePoint);
  } else if (codePoint >= FIRST_PLAIN && codePoint <= LAST_PLAIN) {
    out += char(codePoint);
  } else if (codePoint < FIRST_SUPPLEMENTARY) {
    AppendEscape(out, codePoint);
  } else {
    // A surrogate pair carries the 20 bits left after subtracting 0x10000, ten in each half.
    // U+1F600 gives the offset 0xF600, whose high part 0x3D makes d83d and whose low part 0x200
    // makes de00.
    uint32_t offset = codePoint - FIRST_SUPPLEMENTARY;
    AppendEscape(out, HIGH_SURROGATE | (offset >> SURROGATE_BITS));
    AppendEscape(out, LOW_SURROGATE | (offset & SURROGATE_MASK));
  }
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  // The cast keeps a byte such as 0xE9 at that value; where char is signed it would otherwise
  // widen to 0xFFFFFFE9 and be taken for a supplementary character.
  for (char c : text) AppendCodePoint(out, static_cast<unsigned char>(c));
  return out + "\"";
}

// A UTF-8 text by its characters; a malformed byte as the code point of
// its value.
std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint;
    uint32_t length = text[at] == 0 ? 0 : Utf8Character(text.c_str() + at, &codePoint);
    if (length == 0) codePoint = static_cast<unsigned char>(text[at]);
    AppendCodePoint(out, codePoint);
    // Moves on by one byte after a malformed one; adding the length of 0 would repeat the same
    // byte forever.
    at += length == 0 ? 1 : length;
  }
  return out + "\"";
}

// Used for the member list and for the collision pairs, so that a name reads the same in both.
std::string JsonName(const ListedMember& member) { return JsonText(UnpackedName(member.name, member.flags)); }

// The passed and failed texts must come with their JSON quotes, as the result is printed without
// further escaping.
const char* CheckText(CheckResult result, const char* passed, const char* failed) {
  if (result == CheckResult::NotMade) return "\"not checked\"";
  return result == CheckResult::Passed ? passed : failed;
}

std::string List(const std::vector<std::string>& texts) {
  std::string out = "[";
  // The separator goes before every item but the first, so an empty list gives [] and two items
  // give one comma.
  for (size_t index = 0; index < texts.size(); ++index) out += (index ? ", " : "") + Json(texts[index]);
  return out + "]";
}

void PrintHeader(const InfoReport& report) {
  const SfxHeaderRecord& header = report.header.record;
  // The keys Flags and flags differ only in case: the first is the raw number, the second the list
  // of names for its bits. A reader that ignores case would merge them.
  std::printf("  \"header\": {\"offset\": %llu, \"EnvelopeCrc\": %u, \"ZipStart\": %u, \"TrailerStart\": %u, "
              "\"EndRecordOffset\": %u, \"TotalSize\": %u, \"Flags\": %u, \"flags\": %s, \"CompleteMark\": %u},\n",
              (unsigned long long)report.header.offset, header.EnvelopeCrc, header.ZipStart, header.TrailerStart,
              header.EndRecordOffset, header.TotalSize, header.Flags, List(FlagNames(header.Flags)).c_str(),
              header.CompleteMark);
}

const char* StubMatchName(StubMatch match) {
  switch (match) {
    case StubMatch::Same: return "\"same\"";
    case StubMatch::Signed: return "\"same, signed\"";
    case StubMatch::Different: return "\"different\"";
    // Leaves the switch for the shared return below, which also gives a value outside the
    // enumeration a valid JSON string.
    case StubMatch::NotCompared: break;
  }
  return "\"not compared\"";
}

// For paths and hashes, escaped byte by byte; an empty text stands for a value that is absent.
std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : Json(text); }

// The counterpart for texts held in UTF-8, here the version resource's strings.
std::string JsonTextOrNull(const std::string& text) { return text.empty() ? "null" : JsonText(text); }

// The version resource's fields, each null when the resource has none.
std::string VersionJson(const StubIdentity& stub) {
  // Null for the whole object, as against null for a single field when the resource exists but
  // lacks it.
  if (!stub.versionFound) return "null";
  const VersionFields& fields = stub.version;
  return "{\"productName\": " + JsonTextOrNull(fields.productName) + ", \"description\": " +
         JsonTextOrNull(fields.description) + ", \"company\": " + JsonTextOrNull(fields.company) +
         ", \"copyright\": " + JsonTextOrNull(fields.copyright) + ", \"productVersion\": " +
         Json(VersionNumberText(fields.version)) + "}";
}

void PrintStub(const StubIdentity& stub) {
  std::printf("  \"stub\": {\"size\": %llu, \"sha256\": %s, \"shipped\": %s, \"shippedSha256\": %s, \"match\": %s, "
              "\"versionSetByBuilder\": %s, \"version\": %s},\n",
              (unsigned long long)stub.size, JsonOrNull(stub.sha256).c_str(), JsonOrNull(stub.shippedPath).c_str(),
              JsonOrNull(stub.shippedSha256).c_str(), StubMatchName(stub.match), stub.versionSet ? "true" : "false",
              VersionJson(stub).c_str());
}

void PrintChecks(const InfoReport& report) {
  const EnvelopeCheck& check = report.envelope;
  std::printf("  \"envelopeCrc\": %s,\n", CheckText(check.crc, "\"matches\"", "\"does not match\""));
  // Covers both a check that was not made and one that failed before the region was read through,
  // so no stale 0 is shown as a CRC.
  if (!check.crcComputed) {
    std::printf("  \"computedCrc\": null,\n");
  } else {
    std::printf("  \"computedCrc\": %u,\n", check.computedCrc);
  }
  std::printf("  \"endRecord\": %s,\n", CheckText(check.endRecord, "\"found\"", "\"missing\""));
  // A failed trailer may have left some texts in the report, so they are shown only after Passed.
  // The keys printed in the normal case below are all printed here too, as null.
  if (check.trailer != CheckResult::Passed) {
    std::printf("  \"trailer\": null,\n  \"textsUtf8\": null,\n  \"folderPlace\": null,\n");
    return;
  }
  std::printf("  \"trailer\": {");
  // With Passed, SplitTrailer has stored one text for each name, in the same order, so one index
  // serves both.
  for (size_t index = 0; index < check.texts.size(); ++index) {
    std::printf("%s\"%s\": %s", index ? ", " : "", TRAILER_TEXT_NAMES[index],
                JsonText(TrailerTextShown(report, index)).c_str());
  }
  std::printf("},\n  \"textsUtf8\": %s,\n", (report.header.record.Flags & SFX_FLAG_UTF8_TEXTS) ? "true" : "false");
  // Index 0 is the folder text, the first in the trailer. The place name goes between the quotes
  // unescaped, so it must hold no quote or backslash.
  std::printf("  \"folderPlace\": \"%s\",\n", FolderPlaceName(PlaceOfFolder(TrailerTextShown(report, 0))));
}

// A spanned set given as its folder, or null.
void PrintSet(const InfoReport& report) {
  // RunInfoCommand fills the folder only when the given path was found to be a spanned set.
  if (report.setFolder.empty()) {
    std::printf("  \"set\": null,\n");
    return;
  }
  std::printf("  \"set\": {\"folder\": %s, \"disks\": [", Json(report.setFolder).c_str());
  for (size_t index = 0; index < report.disks.size(); ++index) {
    const SetDisk& disk = report.disks[index];
    std::printf("%s\n    {\"folder\": %s, \"label\": %s, \"files\": [", index ? "," : "", Json(disk.folder).c_str(),
                Json(disk.label).c_str());
    // A disk without files gives an empty array, as the separator is printed only from the second
    // file on.
    for (size_t file = 0; file < disk.files.size(); ++file) {
      std::printf("%s{\"name\": %s, \"size\": %llu}", file ? ", " : "", Json(disk.files[file].name).c_str(),
                  (unsigned long long)disk.files[file].size);
    }
    std::printf("]}");
  }
  // Holds the replacement note when there is one; the same text makes InfoExitCode return
  // EXIT_UNSUPPORTED.
  std::printf("\n  ], \"mixed\": %s},\n", report.mixedSet.empty() ? "null" : Json(report.mixedSet).c_str());
}

// The last member must be marked by the caller, because JSON allows no comma after the final
// element. The DOS fields are given raw beside the readable text made from them.
void PrintMember(const ListedMember& member, bool last) {
  std::printf("    {\"name\": %s, \"utf8Name\": %s, \"offset\": %llu, \"packedSize\": %u, \"unpackedSize\": %u, "
              "\"method\": %u, \"methodName\": %s, \"encrypted\": %s, \"dataDescriptor\": %s, \"crc32\": %u, "
              "\"dosTime\": %u, \"dosDate\": %u, \"modified\": %s}%s\n",
              JsonName(member).c_str(), (member.flags & ZIP_FLAG_UTF8_NAME) ? "true" : "false",
              (unsigned long long)member.offset, member.packedSize, member.unpackedSize, member.method,
              Json(MethodName(member.method)).c_str(), (member.flags & ZIP_FLAG_ENCRYPTED) ? "true" : "false",
              (member.flags & ZIP_FLAG_DATA_DESCRIPTOR) ? "true" : "false", member.crc, member.time, member.date,
              Json(DosTimeText(member.date, member.time)).c_str(), last ? "" : ",");
}

const char* CollisionKindName(CollisionKind kind) {
  // Any kind other than SameFile is shown as a file and folder pair, so a new kind needs its own
  // case here.
  return kind == CollisionKind::SameFile ? "\"same file\"" : "\"file and folder\"";
}

// The pairs of walked members whose names are one on Windows, by their
// index in members.
void PrintCollisions(const InfoReport& report) {
  // The pairs were found on this same vector, so their indexes are valid only while its order and
  // size stay as they were. They also match the positions in the printed members array, counted
  // from 0.
  const std::vector<ListedMember>& members = report.walk.members;
  std::printf("  \"collisions\": [");
  for (size_t index = 0; index < report.collisions.size(); ++index) {
    const NameCollision& pair = report.collisions[index];
    std::printf("%s\n    {\"first\": %zu, \"second\": %zu, \"firstName\": %s, \"secondName\": %s, \"kind\": %s}",
                index ? "," : "", pair.first, pair.second, JsonName(members[pair.first]).c_str(),
                JsonName(members[pair.second]).c_str(), CollisionKindName(pair.kind));
  }
  // With pairs, the closing bracket goes on its own line; without, the output is simply an empty
  // array.
  std::printf("%s],\n", report.collisions.empty() ? "" : "\n  ");
}

void PrintMembers(const InfoReport& report) {
  // No path means that nothing was walked. The keys of the full form are printed all the same, so
  // a reader can tell a walk that found no members from one that was not made by membersFrom being
  // null.
  if (report.walkedPath.empty()) {
    std::printf("  \"membersFrom\": null,\n  \"members\": [],\n  \"collisions\": [],\n  \"walk\": null,\n"
                "  \"directory\": null,\n");
    return;
  }
  std::printf("  \"membersFrom\": %s,\n  \"members\": [\n", Json(report.walkedPath).c_str());
  const std::vector<ListedMember>& members = report.walk.members;
  // Comparing index + 1 avoids size() - 1, which would wrap for an empty list.
  for (size_t index = 0; index < members.size(); ++index) PrintMember(members[index], index + 1 == members.size());
  std::printf("  ],\n");
  PrintCollisions(report);
  std::printf("  \"walk\": %s,\n", Json(WalkEndText(report.walk)).c_str());
  std::string directory = DirectoryText(report);
  // An empty text means there is nothing to say about the central directory, and is shown as null
  // rather than "".
  std::printf("  \"directory\": %s,\n", directory.empty() ? "null" : Json(directory).c_str());
}

}  // namespace

void PrintInfoJson(const InfoReport& report) {
  std::printf("{\n  \"file\": %s,\n  \"size\": %llu,\n", Json(report.path).c_str(), (unsigned long long)report.size);
  PrintSet(report);
  PrintHeader(report);
  PrintStub(report.stub);
  std::printf("  \"codePage\": {\"ansi\": %u, \"oem\": %u},\n", PosixAnsiCodePage(), PosixOemCodePage());
  PrintChecks(report);
  PrintMembers(report);
  std::printf("  \"problems\": %s,\n", List(report.envelope.problems).c_str());
  // The verdict is printed between the quotes without escaping, so its wording must need none. No
  // comma follows, as this closes the object.
  std::printf("  \"startup\": \"%s\"\n}\n", StartupVerdictText(StartupVerdictOf(report.envelope, report.header.record)));
}
