// The info command (see info_command.h). The file is only ever read, with
// bounded reads: its header is located by its marker, the start-up checks
// are made on the bytes the program would read, and the members are
// listed by walking the records from ZipStart. For a spanned set with
// .ZIP volumes, the walk reads the volume file beside the given one; for
// a set given as its folder of disks, the walk reads its volume files one
// after the other (set_listing.h).
#include "tools/fardel-sfx/info_command.h"

#include <cstdio>

#include "common/volume_names.h"
#include "common/zip_format.h"
#include "tools/fardel-sfx/command_line.h"
#include "tools/fardel-sfx/directory_match.h"
#include "tools/fardel-sfx/info_report.h"
#include "tools/fardel-sfx/refuse.h"
#include "tools/fardel-sfx/set_listing.h"
#include "tools/fardel-sfx/stub_image.h"

namespace {

const std::vector<OptionDefinition>& InfoOptions() {
  static const std::vector<OptionDefinition> definitions = WithCommonOptions(
      {
          {"--json", nullptr, nullptr, "print one JSON object instead of text lines"},
          {"--names", nullptr, nullptr, "print only each member's name as it unpacks (UTF-8), one a line"},
          {"--stub", nullptr, "PATH", "compare the file's stub with PATH (default: FARDEL_STUB, then beside the tool)"},
      },
      "print nothing: the exit code gives the verdict", "give each member's offset and CRC-32 too");
  return definitions;
}

void PrintInfoHelp(std::FILE* stream) {
  std::fprintf(stream, "usage: fardel-sfx info [options] FILE.exe\n"
                       "       fardel-sfx info [options] DIR        (a spanned set: DIR/disk1, DIR/disk2, ...)\n\n"
                       "Describes a self-extractor without running it: header, flags, trailer, start-up checks,\n"
                       "members, and whether its stub is the one this tool ships (with its SHA-256). Of a spanned\n"
                       "set: every disk with its label and files, the header of the program on disk 1, and the\n"
                       "members across the disks.\n\n"
                       "options:\n");
  PrintOptionHelp(stream, InfoOptions());
  std::fprintf(stream, "\nexit codes: 0 the file would start and its records walk to the end; %d it would stop at\n"
                       "start-up; %d it would start, but the unpacking run would stop, or its central directory\n"
                       "lists other members than the walk finds, or a set's volumes end before its central\n"
                       "directory; %d usage; %d unreadable; %d no header record, or a folder that is no set's\n",
               EXIT_WOULD_NOT_START, EXIT_UNSUPPORTED, EXIT_USAGE, EXIT_UNREADABLE, EXIT_BAD_STUB);
}

// The .ZIP volume file of the same name beside path.
std::string ZipVolumeBeside(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t stop = path.rfind('.');
  bool hasExtension = stop != std::string::npos && (slash == std::string::npos || stop > slash);
  return (hasExtension ? path.substr(0, stop) : path) + VOLUME_ZIP_EXTENSION;
}

// A set's volumes read one after the other: running out of them before the
// central directory means a disk is missing.
void WalkSetMembers(const SpannedSet& set, InfoReport* report) {
  bool exeVolumes = (report->header.record.Flags & SFX_FLAG_EXE_VOLUMES) != 0;
  BoundedFile joined;
  uint32_t disks;
  if (!OpenJoinedVolumes(set, exeVolumes, &joined, &disks)) {
    report->walkedPath = SetVolumeFile(set, 1, exeVolumes);
    report->walk = MemberWalk{{}, WalkEnd::Stopped, 0, "disk 1 has no volume file " + report->walkedPath, {}, 0};
    return;
  }
  report->walkedPath = joined.path;
  report->walk = WalkMembers(joined, exeVolumes ? report->header.record.ZipStart : 0, true);
  CloseBoundedFile(joined);
  if (report->walk.end != WalkEnd::NextDisk) return;
  report->walk.end = WalkEnd::Stopped;
  report->walk.problem = "the volumes end before the central directory: the disk after " +
                         SetDiskFolder(set, disks) + " is missing";
}

// Walks the members from ZipStart, or from the start of the .ZIP volume,
// or across the disks of a set given as its folder.
void WalkReportedMembers(const BoundedFile& file, const SpannedSet& set, InfoReport* report) {
  uint32_t flags = report->header.record.Flags;
  bool spanned = (flags & SFX_FLAG_SPANNED) != 0;
  if (spanned && !report->setFolder.empty()) {
    WalkSetMembers(set, report);
    return;
  }
  if (!spanned || (flags & SFX_FLAG_EXE_VOLUMES)) {
    report->walkedPath = file.path;
    report->walk = WalkMembers(file, report->header.record.ZipStart, spanned);
    return;
  }
  BoundedFile volume;
  if (!OpenBoundedFile(ZipVolumeBeside(file.path), &volume)) return;
  report->walkedPath = volume.path;
  report->walk = WalkMembers(volume, 0, true);
  CloseBoundedFile(volume);
}

// The exit code: the start-up checks first, then the walk, then whether
// the central directory lists what the walk found.
int InfoExitCode(const InfoReport& report) {
  if (!report.envelope.problems.empty()) return EXIT_WOULD_NOT_START;
  if (report.walkedPath.empty()) return EXIT_DONE;
  bool damaged = report.walk.end == WalkEnd::Stopped || !report.directoryMismatch.empty();
  return damaged ? EXIT_UNSUPPORTED : EXIT_DONE;
}

}  // namespace

int RunInfoCommand(const std::vector<std::string>& args) {
  ParsedCommandLine parsed = ParseCommandLine(args, InfoOptions());
  if (AnswerHelpOrVersion(parsed, PrintInfoHelp)) return EXIT_DONE;
  bool json = false;
  bool names = false;
  std::string shippedStub;
  for (const ParsedOption& option : parsed.options) {
    if (std::string(option.definition->name) == "--json") json = true;
    if (std::string(option.definition->name) == "--names") names = true;
    if (std::string(option.definition->name) == "--stub") shippedStub = option.value;
  }
  if (parsed.operands.size() != 1) Refuse(EXIT_USAGE, "info takes one FILE.exe or one set's DIR");
  if (json && names) Refuse(EXIT_USAGE, "--json and --names exclude each other");
  if (shippedStub.empty()) shippedStub = ShippedStubPath();
  InfoReport report{};
  report.path = parsed.operands[0];
  report.verbose = parsed.verbosity == Verbosity::Verbose;
  SpannedSet set;
  if (FindSpannedSet(report.path, &set)) {
    report.setFolder = set.folder;
    report.disks = ListSetDisks(set);
    report.path = SetProgramFile(set);
  }
  BoundedFile file;
  if (!OpenBoundedFile(report.path, &file) || !LocateHeaderInFile(report.path, &report.header)) {
    RefuseSystemError(EXIT_UNREADABLE, report.path);
  }
  if (!report.header.found) RefuseFile(EXIT_BAD_STUB, report.path, "not a self-extractor (no header record)");
  report.size = file.size;
  report.stub = IdentifyStub(file, report.header, shippedStub);
  report.envelope = CheckEnvelope(file, report.header);
  WalkReportedMembers(file, set, &report);
  report.directoryMismatch = DirectoryMismatch(report.walk);
  CloseBoundedFile(file);
  if (parsed.verbosity != Verbosity::Quiet) {   // quiet: the exit code alone gives the verdict
    if (names) {
      PrintInfoNames(report);
    } else if (json) {
      PrintInfoJson(report);
    } else {
      PrintInfoText(report);
    }
  }
  return InfoExitCode(report);
}
