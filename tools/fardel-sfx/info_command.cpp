// The info command (see info_command.h). The file is only ever read, with
// bounded reads: its header is located by its marker, the start-up checks
// are made on the bytes the program would read, and the members are
// listed by walking the records from ZipStart. For a spanned set with
// .ZIP volumes, the walk reads the volume file beside the given one.
#include "tools/fardel-sfx/info_command.h"

#include <cstdio>

#include "common/volume_names.h"
#include "common/zip_format.h"
#include "tools/fardel-sfx/command_line.h"
#include "tools/fardel-sfx/directory_match.h"
#include "tools/fardel-sfx/info_report.h"
#include "tools/fardel-sfx/refuse.h"

namespace {

const std::vector<OptionDefinition>& InfoOptions() {
  static const std::vector<OptionDefinition> definitions = {
      {"--json", nullptr, nullptr, "print one JSON object instead of text lines"},
      {"--help", "-h", nullptr, "show this help"},
  };
  return definitions;
}

void PrintInfoHelp() {
  std::printf("usage: fardel-sfx info FILE.exe [--json]\n\n"
              "Describes a self-extractor without running it: header, flags, trailer, start-up checks, members.\n\n"
              "options:\n");
  PrintOptionHelp(stdout, InfoOptions());
  std::printf("\nexit codes: 0 the file would start and its records walk to the end; %d it would stop at\n"
              "start-up; %d it would start, but the unpacking run would stop, or its central directory\n"
              "lists other members than the walk finds; %d usage; %d unreadable; %d no header record\n",
              EXIT_WOULD_NOT_START, EXIT_UNSUPPORTED, EXIT_USAGE, EXIT_UNREADABLE, EXIT_BAD_STUB);
}

// The .ZIP volume file of the same name beside path.
std::string ZipVolumeBeside(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t stop = path.rfind('.');
  bool hasExtension = stop != std::string::npos && (slash == std::string::npos || stop > slash);
  return (hasExtension ? path.substr(0, stop) : path) + VOLUME_ZIP_EXTENSION;
}

// Walks the members from ZipStart, or from the start of the .ZIP volume.
void WalkReportedMembers(const BoundedFile& file, InfoReport* report) {
  uint32_t flags = report->header.record.Flags;
  bool spanned = (flags & SFX_FLAG_SPANNED) != 0;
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
  bool json = false;
  for (const ParsedOption& option : parsed.options) {
    if (std::string(option.definition->name) == "--help") {
      PrintInfoHelp();
      return EXIT_DONE;
    }
    json = true;
  }
  if (parsed.operands.size() != 1) Refuse(EXIT_USAGE, "info takes one FILE.exe");
  InfoReport report{};
  report.path = parsed.operands[0];
  BoundedFile file;
  if (!OpenBoundedFile(report.path, &file) || !LocateHeaderInFile(report.path, &report.header)) {
    Refuse(EXIT_UNREADABLE, "cannot read " + report.path);
  }
  if (!report.header.found) Refuse(EXIT_BAD_STUB, report.path + " is not a self-extractor (no header record)");
  report.size = file.size;
  report.envelope = CheckEnvelope(file, report.header);
  WalkReportedMembers(file, &report);
  report.directoryMismatch = DirectoryMismatch(report.walk);
  CloseBoundedFile(file);
  if (json) {
    PrintInfoJson(report);
  } else {
    PrintInfoText(report);
  }
  return InfoExitCode(report);
}
