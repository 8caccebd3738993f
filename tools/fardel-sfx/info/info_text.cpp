// The info command's text form: one "label  value" line per header field
// and check, a table of the members, the pairs of names that are one on
// Windows, and the verdict. Every text from the file or the file system is
// shown as PrintableText shows it (printable_text.h), so that a hostile
// one cannot drive the terminal nor pass for another: member names and
// trailer texts in UTF-8 as they unpack and show under the code page in
// force, labels, paths and the texts of the checks in UTF-8 as they are.
#include <cstdio>

#include "common/zip_format.h"
#include "tools/fardel-sfx/read/archive_folder.h"
#include "tools/fardel-sfx/shared/code_page_option.h"
#include "tools/fardel-sfx/shared/dos_time.h"
#include "tools/fardel-sfx/info/info_report.h"
#include "tools/fardel-sfx/shared/member_names.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/read/startup_verdict.h"

namespace {

std::string PrintableName(const ListedMember& member) { return PrintableText(UnpackedName(member.name, member.flags)); }

std::string QuotedName(const ListedMember& member) { return QuotedText(UnpackedName(member.name, member.flags)); }

// Every value is escaped here, whatever it holds.
void Line(const char* label, const std::string& value) {
  std::printf("%-16s %s\n", label, PrintableText(value).c_str());
}

// A spanned set given as its folder: its disks, each with its label and
// files.
void PrintSet(const InfoReport& report) {
  if (report.setFolder.empty()) return;
  Line("set", report.setFolder + " (" + std::to_string(report.disks.size()) + " disks)");
  for (const SetDisk& disk : report.disks) {
    std::string files;
    for (const VolumeFile& file : disk.files) {
      files += (files.empty() ? "" : ", ") + file.name + " " + std::to_string(file.size) + " bytes";
    }
    std::string label = disk.labelProblem.empty() ? "label " + QuotedText(disk.label)
                                                  : "label unreadable (" + disk.labelProblem + ")";
    Line("disk", disk.folder + "  " + label + (files.empty() ? ", no volume file" : ": " + files));
  }
  if (!report.mixedSet.empty()) Line("mixed set", report.mixedSet);
}

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%0*x", digits, value);
  return text;
}

std::string CrcText(const InfoReport& report) {
  const EnvelopeCheck& check = report.envelope;
  std::string value = Hex(report.header.record.EnvelopeCrc, 8);
  if (check.crc == CheckResult::NotMade) return value + " (not checked)";
  if (check.crc == CheckResult::Passed) return value + " (matches)";
  return value + " (does not match)";
}

std::string EndRecordText(const InfoReport& report) {
  std::string value = std::to_string(report.header.record.EndRecordOffset);
  if (report.envelope.endRecord == CheckResult::NotMade) return value + " (not checked)";
  if (report.envelope.endRecord == CheckResult::Passed) return value + " (end record found)";
  return value + " (no end record there)";
}

std::string FlagsText(uint32_t flags) {
  std::string text = Hex(flags, 8);
  for (const std::string& name : FlagNames(flags)) text += " " + name;
  return text;
}

void PrintHeader(const InfoReport& report) {
  const SfxHeaderRecord& header = report.header.record;
  Line("file", report.path + " (" + std::to_string(report.size) + " bytes)");
  Line("header", "at offset " + std::to_string(report.header.offset));
  Line("EnvelopeCrc", CrcText(report));
  Line("ZipStart", std::to_string(header.ZipStart));
  Line("TrailerStart", std::to_string(header.TrailerStart));
  Line("EndRecordOffset", EndRecordText(report));
  Line("TotalSize", std::to_string(header.TotalSize));
  Line("Flags", FlagsText(header.Flags));
  Line("CompleteMark", Hex(header.CompleteMark, 4));
}

// The version resource's fields that are there, and the version.
void PrintVersionFields(const StubIdentity& stub) {
  if (!stub.versionFound) {
    Line("version info", "none");
    return;
  }
  const VersionFields& fields = stub.version;
  const std::pair<const char*, const std::string*> texts[] = {
      {"product name", &fields.productName}, {"description", &fields.description},
      {"company", &fields.company}, {"copyright", &fields.copyright}};
  for (const auto& text : texts) {
    if (!text.second->empty()) Line(text.first, QuotedText(*text.second));
  }
  Line("product version", VersionNumberText(fields.version));
}

void PrintStub(const StubIdentity& stub) {
  if (stub.read) {
    Line("stub", std::to_string(stub.size) + " bytes, SHA-256 " + stub.sha256);
  } else {
    Line("stub", std::to_string(stub.size) + " bytes by the header, past the end of the file");
  }
  Line("stub check", StubMatchText(stub));
  PrintVersionFields(stub);
}

// A default folder that climbs out of the folder the file is run in, or
// is absolute: where the stub unpacks without asking anyone, unless the
// user picks another; and where extract puts it here instead.
void PrintFolderCheck(const std::string& folder) {
  std::string problem = FolderPlaceProblem(PlaceOfFolder(folder));
  if (problem.empty()) return;
  std::string used = FolderUsedHere(folder);
  Line("folder check", problem + "; extract without -d unpacks into " +
                           (used == "." ? std::string("the current folder") : PrintableText(used)));
}

void PrintTrailer(const InfoReport& report) {
  const EnvelopeCheck& check = report.envelope;
  if (check.trailer == CheckResult::NotMade) Line("trailer", "none");
  if (check.trailer != CheckResult::Passed) return;
  Line("texts", TextFormText(report));
  for (size_t index = 0; index < check.texts.size(); ++index) {
    Line(TRAILER_TEXT_NAMES[index], QuotedText(TrailerTextShown(report, index)));
    if (index == 0) PrintFolderCheck(TrailerTextShown(report, index));
  }
}

void PrintCollisions(const InfoReport& report) {
  const std::vector<ListedMember>& members = report.walk.members;
  for (const NameCollision& pair : report.collisions) {
    Line("collision", CollisionText(QuotedName(members[pair.first]), QuotedName(members[pair.second]), pair.kind));
  }
}

void PrintMembers(const InfoReport& report) {
  if (report.walkedPath.empty()) {
    Line("members", "not listed: no volume file beside the file");
    return;
  }
  const std::vector<ListedMember>& members = report.walk.members;
  Line("members", std::to_string(members.size()) + ", read from " + report.walkedPath);
  if (report.verbose) std::printf("  %10s  %8s ", "offset", "crc-32");
  std::printf("  %10s  %10s  %-8s  %-9s  %-19s  %s\n", "packed", "unpacked", "method", "encrypted", "modified", "name");
  for (const ListedMember& member : members) {
    if (report.verbose) std::printf("  %10llu  %08x ", (unsigned long long)member.offset, member.crc);
    std::printf("  %10u  %10u  %-8s  %-9s  %-19s  %s\n", member.packedSize, member.unpackedSize,
                MethodName(member.method).c_str(), (member.flags & ZIP_FLAG_ENCRYPTED) ? "yes" : "no",
                DosTimeText(member.date, member.time).c_str(), PrintableName(member).c_str());
  }
  PrintCollisions(report);
  Line("walk", WalkEndText(report.walk));
  std::string directory = DirectoryText(report);
  if (!directory.empty()) Line("directory", directory);
}

}  // namespace

void PrintInfoText(const InfoReport& report) {
  PrintSet(report);
  PrintHeader(report);
  PrintStub(report.stub);
  Line("code page", CodePageText());
  PrintTrailer(report);
  PrintMembers(report);
  for (const std::string& problem : report.envelope.problems) Line("problem", problem);
  Line("start-up", StartupVerdictText(StartupVerdictOf(report.envelope, report.header.record)));
}

void PrintInfoNames(const InfoReport& report) {
  for (const ListedMember& member : report.walk.members) {
    std::printf("%s\n", NameForScripts(UnpackedName(member.name, member.flags)).c_str());
  }
}
