// The info command (see info_command.h). The file is only ever read, with
// bounded reads: its header is located by its marker, the start-up checks
// are made on the bytes the program would read, and the members are
// listed by walking the records from ZipStart. For a spanned set with
// .ZIP volumes, the walk reads the volume file beside the given one; for
// a set given as its folder of disks, the walk reads its volume files one
// after the other (built_file_walk.h). Names and unmarked trailer texts
// are read in the code pages --codepage chooses, and pairs of names that
// are one on Windows are reported (name_collisions.h).
#include "tools/fardel-sfx/info/info_command.h"

#include <cstdio>

#include "common/zip_format.h"
#include "tools/fardel-sfx/unpack/built_file_walk.h"
#include "tools/fardel-sfx/shared/code_page_option.h"
#include "tools/fardel-sfx/shared/command_line.h"
#include "tools/fardel-sfx/read/directory_match.h"
#include "tools/fardel-sfx/info/info_report.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/unpack/set_listing.h"
#include "tools/fardel-sfx/shared/set_layout.h"
#include "tools/fardel-sfx/shared/shipped_stub.h"

namespace {

const std::vector<OptionDefinition>& InfoOptions() {
  static const std::vector<OptionDefinition> definitions = WithCommonOptions(
      {
          {"--json", nullptr, nullptr, "print one JSON object instead of text lines"},
          {"--names", nullptr, nullptr, "print only each member's name as it unpacks (UTF-8), one a line"},
          {"--stub", nullptr, "PATH", "compare the file's stub with PATH (default: FARDEL_STUB, then beside the tool)"},
          CODE_PAGE_OPTION,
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
                       "start-up, or would not run as is (a file made for tests); %d it would start, but the\n"
                       "unpacking run would stop, or its central directory lists other members than the walk\n"
                       "finds, or a set's volumes end before its central directory, or the set is a mixed one;\n"
                       "%d it would start and walk to the end, but two member names are one on Windows;\n"
                       "%d usage; %d unreadable; %d no header record, or a folder that is no set's\n",
               EXIT_WOULD_NOT_START, EXIT_UNSUPPORTED, EXIT_NAME_COLLISION, EXIT_USAGE, EXIT_UNREADABLE,
               EXIT_BAD_STUB);
}

// The exit code: the start-up checks first, then the walk, then whether
// the central directory lists what the walk found, then the names.
int InfoExitCode(const InfoReport& report) {
  if (!report.envelope.problems.empty()) return EXIT_WOULD_NOT_START;
  if (report.walkedPath.empty()) return EXIT_DONE;
  bool damaged = report.walk.end == WalkEnd::Stopped || !report.directoryMismatch.empty() ||
                 !report.mixedSet.empty();
  if (damaged) return EXIT_UNSUPPORTED;
  return report.collisions.empty() ? EXIT_DONE : EXIT_NAME_COLLISION;
}

// The walk, the match with the central directory and the name
// collisions. The walk keeps the members, which info lists, and of the
// directory records only their offsets: their names are read again for
// the match. Only a walk that is not spanned passes directory records,
// and that walk reads file itself.
void WalkMembersOnce(const BoundedFile& file, InfoReport& report, const SpannedSet* set) {
  std::vector<ListedMember> members;
  std::vector<uint64_t> records;
  WalkVisitor keep{[&members](const ListedMember& member) {
                     members.push_back(member);
                     return true;
                   },
                   [&records](const DirectoryRecord& record) { records.push_back(record.offset); }};
  BuiltFileWalk walked = WalkBuiltFile(file, report.header.record, set, &keep);
  report.walkedPath = walked.walkedPath;
  report.walk = walked.walk;
  report.walk.members = std::move(members);
  report.directoryMismatch = DirectoryMismatchOfRecordsInFile(file, records, report.walk);
  report.collisions = FindNameCollisions(report.walk.members);
}

}  // namespace

int RunInfoCommand(const std::vector<std::string>& args) {
  ParsedCommandLine parsed = ParseCommandLine(args, InfoOptions());
  if (AnswerHelpOrVersion(parsed, PrintInfoHelp)) return EXIT_DONE;
  bool json = false;
  bool names = false;
  std::string shippedStub;
  for (const ParsedOption& option : parsed.options) {
    if (TakeCodePageOption(option)) continue;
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
    report.mixedSet = SetReplacementNote(set.folder);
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
  WalkMembersOnce(file, report, report.setFolder.empty() ? nullptr : &set);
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
