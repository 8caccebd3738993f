// The info command's text form: one "label  value" line per header field
// and check, a table of the members, and the verdict. Texts from the file
// are shown with control and non-ASCII bytes as \xNN, so that a hostile
// name cannot drive the terminal; member names are shown in UTF-8 as they
// unpack, only their control characters and malformed bytes escaped.
#include <cstdio>

#include "common/zip_format.h"
#include "platform/utf8.h"
#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/dos_time.h"
#include "tools/fardel-sfx/info_report.h"
#include "tools/fardel-sfx/member_names.h"

namespace {

constexpr char FIRST_PRINTABLE = ' ';
constexpr char LAST_PRINTABLE = '~';

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: the bytes C3 A9
// show as \xc3\xa9. PrintableName calls it only for the pieces it does not show as they are.
std::string Printable(const std::string& text) {
  std::string shown;
  for (char c : text) {
    // Bytes of 0x80 and up fail this test whether char is signed (they are negative) or unsigned
    // (they lie above '~').
    if (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE) {
      shown += c;
    } else {
      char escape[8];
      // The cast through uint8_t stops a negative char from being sign-extended, which would turn
      // \xe9 into \xffffffe9.
      std::snprintf(escape, sizeof(escape), "\\x%02x", unsigned(uint8_t(c)));
      shown += escape;
    }
  }
  return shown;
}

// C0 controls, DEL and the C1 controls, which terminals act on.
bool IsControl(uint32_t codePoint) {
  constexpr uint32_t DELETE = 0x7F;
  constexpr uint32_t LAST_C1_CONTROL = 0x9F;
  return codePoint < uint32_t(FIRST_PRINTABLE) || (codePoint >= DELETE && codePoint <= LAST_C1_CONTROL);
}

// Decodes the unpacked name one character at a time, keeping well-formed characters that are not
// controls and escaping the bytes of the rest. An ESC byte shows as \x1b, and U+0085, stored as C2
// 85, as \xc2\x85.
std::string PrintableName(const ListedMember& member) {
  std::string name = UnpackedName(member.name, member.flags);
  std::string shown;
  for (size_t at = 0; at < name.size();) {
    uint32_t codePoint;
    uint32_t length = Utf8Character(name.c_str() + at, &codePoint);
    // Stepping by at least one byte keeps the loop moving past malformed input, and decoding
    // resumes at the very next byte.
    size_t size = length == 0 ? 1 : length;   // a malformed byte alone
    // The length is tested first, so codePoint is looked at only after a successful decode.
    bool plain = length != 0 && !IsControl(codePoint);
    shown += plain ? name.substr(at, size) : Printable(name.substr(at, size));
    at += size;
  }
  return shown;
}

// Pads the label to 16 columns and prints the value as given, so any escaping has to be done
// before the call.
void Line(const char* label, const std::string& value) { std::printf("%-16s %s\n", label, value.c_str()); }

// A spanned set given as its folder: its disks, each with its label and
// files.
void PrintSet(const InfoReport& report) {
  if (report.setFolder.empty()) return;
  Line("set", report.setFolder + " (" + std::to_string(report.disks.size()) + " disks)");
  for (const SetDisk& disk : report.disks) {
    std::string files;
    for (const VolumeFile& file : disk.files) {
      // The separator depends on files still being empty, which puts a comma between entries but
      // none before the first: "a.zip 10 bytes, b.zip 20 bytes".
      files += (files.empty() ? "" : ", ") + Printable(file.name) + " " + std::to_string(file.size) + " bytes";
    }
    std::string label = "label \"" + Printable(disk.label) + "\"";
    Line("disk", disk.folder + "  " + label + (files.empty() ? ", no volume file" : ": " + files));
  }
}

// The digits argument is a minimum width that does not count the "0x": 0x2a with 4 digits gives
// "0x002a", while a wider value is printed in full.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%0*x", digits, value);
  return text;
}

// CheckResult has three outcomes here: a check that was not made is kept apart from one that
// failed, and whatever is neither NotMade nor Passed reads as a mismatch.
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

// Relies on the header having been located: RunInfoCommand refuses a file without a header record
// before anything is printed.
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

void PrintStub(const StubIdentity& stub) {
  if (stub.read) {
    Line("stub", std::to_string(stub.size) + " bytes, SHA-256 " + stub.sha256);
  } else {
    // Here the size is only what the header claims, and no hash is shown because the stub's bytes
    // were not read.
    Line("stub", std::to_string(stub.size) + " bytes by the header, past the end of the file");
  }
  Line("stub check", StubMatchText(stub));
}

void PrintTrailer(const EnvelopeCheck& check) {
  if (check.trailer == CheckResult::NotMade) Line("trailer", "none");
  // A missing trailer has had its "none" line by now, and a failed check prints nothing here; the
  // texts are used only after a pass.
  if (check.trailer != CheckResult::Passed) return;
  for (size_t index = 0; index < check.texts.size(); ++index) {
    // TRAILER_TEXT_NAMES is indexed in step with the texts, so it needs a name for each of them,
    // in the same order.
    Line(TRAILER_TEXT_NAMES[index], "\"" + Printable(check.texts[index]) + "\"");
  }
}

void PrintMembers(const InfoReport& report) {
  // WalkReportedMembers leaves walkedPath empty when the .ZIP volume beside the program cannot be
  // opened. No walk took place then, so the table and the walk line are left out.
  if (report.walkedPath.empty()) {
    Line("members", "not listed: no volume file beside the file");
    return;
  }
  const std::vector<ListedMember>& members = report.walk.members;
  Line("members", std::to_string(members.size()) + ", read from " + report.walkedPath);
  // The verbose columns are printed without a newline, as a prefix to the heading; the widths 10
  // and 8 must match those of the row prefix in the loop.
  if (report.verbose) std::printf("  %10s  %8s ", "offset", "crc-32");
  std::printf("  %10s  %10s  %-8s  %-9s  %-19s  %s\n", "packed", "unpacked", "method", "encrypted", "modified", "name");
  for (const ListedMember& member : members) {
    if (report.verbose) std::printf("  %10llu  %08x ", (unsigned long long)member.offset, member.crc);
    std::printf("  %10u  %10u  %-8s  %-9s  %-19s  %s\n", member.packedSize, member.unpackedSize,
                MethodName(member.method).c_str(), (member.flags & ZIP_FLAG_ENCRYPTED) ? "yes" : "no",
                DosTimeText(member.date, member.time).c_str(), PrintableName(member).c_str());
  }
  Line("walk", Printable(WalkEndText(report.walk)));
  std::string directory = DirectoryText(report);
  // DirectoryText returns an empty string when the walk did not reach the end record, and the line
  // is then dropped.
  if (!directory.empty()) Line("directory", Printable(directory));
}

}  // namespace

void PrintInfoText(const InfoReport& report) {
  PrintSet(report);
  PrintHeader(report);
  PrintStub(report.stub);
  PrintTrailer(report.envelope);
  PrintMembers(report);
  for (const std::string& problem : report.envelope.problems) Line("problem", Printable(problem));
  // Judged by the envelope problems alone, as in the first test of InfoExitCode. A file can
  // therefore show "passes" here and still give EXIT_UNSUPPORTED because its walk stopped or its
  // directory differs.
  Line("start-up", report.envelope.problems.empty() ? "passes" : "fails");
}

// Names are escaped as in the member table, so a newline inside a name shows as \x0a and each
// member keeps to one line. Without members nothing is printed.
void PrintInfoNames(const InfoReport& report) {
  for (const ListedMember& member : report.walk.members) std::printf("%s\n", PrintableName(member).c_str());
}
