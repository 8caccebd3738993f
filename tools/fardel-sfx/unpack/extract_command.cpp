// The extract and test commands (see extract_command.h). They run the
// same start-up envelope open and the same UnzipArchive as the stub, with
// the program's message boxes on the console. A disk-spanned set is read
// from its folder of disks, through the program's own volume logic
// (spanned_input.h); one volume file alone is refused. test goes on after
// a member whose own check failed (test_report.h), and names the pairs of
// members whose names are one on Windows (name_collisions.h). Names and
// texts are read in the code pages --codepage chooses.
#include "tools/fardel-sfx/unpack/extract_command.h"

#include <string.h>

#include <cstdio>

#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "platform/posix/posix_hooks.h"
#include "startup/envelope.h"
#include "startup/envelope_rules.h"
#include "startup/main_flow.h"
#include "startup/message_table.h"
#include "tools/fardel-sfx/read/archive_folder.h"
#include "tools/fardel-sfx/shared/code_page_option.h"
#include "tools/fardel-sfx/shared/command_line.h"
#include "tools/fardel-sfx/unpack/console_boxes.h"
#include "tools/fardel-sfx/unpack/encrypted_members.h"
#include "tools/fardel-sfx/unpack/member_listing.h"
#include "tools/fardel-sfx/shared/counted_text.h"
#include "tools/fardel-sfx/read/header_locator.h"
#include "tools/fardel-sfx/read/name_collisions.h"
#include "tools/fardel-sfx/shared/password_input.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/shared/set_layout.h"
#include "tools/fardel-sfx/unpack/spanned_input.h"
#include "tools/fardel-sfx/shared/terminal_input.h"
#include "tools/fardel-sfx/unpack/test_report.h"
#include "tools/fardel-sfx/unpack/walk_checks.h"

namespace {

// The folder the run unpacks into when none is chosen.
const char CurrentFolder[] = ".";

struct ExtractRequest {
  bool testing = false;
  std::string file;
  std::string folder;         // -d; empty when not given
  bool overwrite = false;
  bool keepExisting = false;
  bool followLinks = false;   // follow the symbolic links below the target folder
  std::string passwordFile;   // empty: ask when needed
  Verbosity verbosity = Verbosity::Normal;
  bool set = false;           // file is the program of a spanned set given as its folder
};

// While a test's runs go on, their stop boxes are kept for the account
// of the test rather than shown.
bool RecordingStops = false;

// The spanned set a command reads, when it was given one; its disk
// prompts come through the whole run.
SpannedSet Set;

const char PASSWORD_FILE_HELP[] = "take the password from the first line of FILE";

const std::vector<OptionDefinition>& ExtractOptions() {
  static const std::vector<OptionDefinition> definitions = WithCommonOptions(
      {
          {"--directory", "-d", "DIR",
           "unpack into DIR (default: the current folder, below it the archive's folder when that is relative and "
           "stays there, else its last name)"},
          {"--overwrite", nullptr, nullptr, "replace existing files without asking"},
          {"--no-overwrite", nullptr, nullptr, "keep every existing file (answer No to each question)"},
          {"--follow-links", nullptr, nullptr,
           "write through the symbolic links already below the target folder (default: refuse them)"},
          {"--password-file", nullptr, "FILE", PASSWORD_FILE_HELP},
          CODE_PAGE_OPTION,
      },
      "print nothing but questions and errors",
      "name the code page and the target folder before unpacking, and each disk of a set as it is read");
  return definitions;
}

const std::vector<OptionDefinition>& TestOptions() {
  static const std::vector<OptionDefinition> definitions = WithCommonOptions(
      {
          {"--password-file", nullptr, "FILE", PASSWORD_FILE_HELP},
          CODE_PAGE_OPTION,
      },
      "print nothing but errors",
      "name the code page, every member as it is tested, and each disk of a set as it is read");
  return definitions;
}

void PrintHelp(std::FILE* stream, bool testing) {
  if (testing) {
    std::fprintf(stream, "usage: fardel-sfx test [options] FILE.exe\n"
                         "       fardel-sfx test [options] DIR        (a spanned set: DIR/disk1, DIR/disk2, ...)\n\n"
                         "Unpacks every member of a self-extractor without writing anything and checks its CRC-32.\n"
                         "Each member that fails is named with what failed, and the test goes on with the next;\n"
                         "damage to the archive's records ends it there. Members are named by their whole path\n"
                         "(-v: \"    testing: prog/sub/b.txt   OK\").\n\n");
  } else {
    std::fprintf(stream, "usage: fardel-sfx extract [options] FILE.exe\n"
                         "       fardel-sfx extract [options] DIR     (a spanned set: DIR/disk1, DIR/disk2, ...)\n\n"
                         "Unpacks a self-extractor on this machine, as running it on Windows would, and names each\n"
                         "member by its whole path below the target folder (\"  unpacking: prog/sub/b.txt\").\n\n");
  }
  std::fprintf(stream, "options:\n");
  PrintOptionHelp(stream, testing ? TestOptions() : ExtractOptions());
  std::fprintf(stream, "\nA spanned set is read from its folder of disks as the program reads its disks: each disk's\n"
                       "label from its .windows-label, the next disk when the program asks for it.\n"
                       "\nexit codes: 0 every member unpacked and matched its CRC-32; %d the run stopped, or (test)\n"
                       "a member failed or the central directory lists other members than the run unpacked (the\n"
                       "reasons are on stderr); %d existing files were kept; %d (test) every member that unpacks\n"
                       "matched, but two member names are one on Windows; %d usage; %d unreadable; %d one volume\n"
                       "of a spanned set given alone; %d not a finished self-extractor, or a folder that is no set's\n",
               EXIT_RUN_FAILED, EXIT_FILES_KEPT, EXIT_NAME_COLLISION, EXIT_USAGE, EXIT_UNREADABLE, EXIT_UNSUPPORTED,
               EXIT_BAD_STUB);
}

void PrintExtractHelp(std::FILE* stream) { PrintHelp(stream, false); }

void PrintTestHelp(std::FILE* stream) { PrintHelp(stream, true); }

// False for --help and --version.
bool ParseRequest(const std::vector<std::string>& args, bool testing, ExtractRequest* request) {
  request->testing = testing;
  ParsedCommandLine parsed = ParseCommandLine(args, testing ? TestOptions() : ExtractOptions());
  if (AnswerHelpOrVersion(parsed, testing ? PrintTestHelp : PrintExtractHelp)) return false;
  for (const ParsedOption& option : parsed.options) {
    if (TakeCodePageOption(option)) continue;
    std::string name = option.definition->name;
    if (name == "--directory") request->folder = option.value;
    if (name == "--overwrite") request->overwrite = true;
    if (name == "--no-overwrite") request->keepExisting = true;
    if (name == "--follow-links") request->followLinks = true;
    if (name == "--password-file") request->passwordFile = option.value;
  }
  if (parsed.operands.size() != 1) {
    Refuse(EXIT_USAGE, std::string(testing ? "test" : "extract") + " takes one FILE.exe or one set's DIR");
  }
  if (request->overwrite && request->keepExisting) Refuse(EXIT_USAGE, "--overwrite and --no-overwrite exclude each other");
  request->file = parsed.operands[0];
  request->verbosity = parsed.verbosity;
  return true;
}

// A host path as the program's paths take it: no "\" (a separator there),
// no drive-like start, and short enough for its 261-byte buffers.
std::string ProgramPath(const std::string& path, const char* what) {
  if (path.find('\\') != std::string::npos) RefuseFile(EXIT_USAGE, path, std::string("the ") + what + " path holds a backslash");
  // The program's start-up looks its own path up with FindFirstFile, to
  // which * and ? are wildcards.
  if (path.find_first_of("*?") != std::string::npos) {
    RefuseFile(EXIT_USAGE, path, std::string("the ") + what + " path holds a wildcard (* or ?)");
  }
  std::string usable = (path.size() >= 2 && path[1] == ':') ? "./" + path : path;
  if (usable.size() > FOLDER_MAX_LENGTH) {
    RefuseFile(EXIT_USAGE, path, std::string("the ") + what + " path is longer than " +
                                     std::to_string(FOLDER_MAX_LENGTH) + " bytes, the program's folder buffer");
  }
  return usable;
}

// A spanned set's volumes are read from its disks' folders: the program
// of a set alone (set false) has none to go on with.
void LoadHeader(const std::string& file, bool set) {
  LocatedHeader located;
  if (!LocateHeaderInFile(file, &located)) RefuseSystemError(EXIT_UNREADABLE, file);
  if (!located.found) RefuseFile(EXIT_BAD_STUB, file, "not a self-extractor (no header record)");
  memcpy(const_cast<SfxHeaderRecord*>(&SfxHeader), &located.record, sizeof(located.record));
  if ((SfxHeader.Flags & SFX_FLAG_SPANNED) && !set) {
    std::string folder = SetFolderOfVolume(file);
    RefuseFile(EXIT_UNSUPPORTED, file,
               "one volume of a disk-spanned set: give the set's folder, the one that holds disk1, disk2, ..." +
                   (folder.empty() ? std::string() : " (here " + folder + ")"));
  }
}

// The program's own start-up preparation, with archivePath as the module
// file the host reports.
void PrepareProgramState(const std::string& archivePath) {
  PosixSetModuleFileName(archivePath.c_str());
  PrepareProgram(PlatformModuleInstance());
}

// The envelope open under a recovery point, as at start-up; false when it
// failed (the program's message has been shown).
bool OpenEnvelopeGuarded() {
  RecoveryContext context;
  int code = ESTABLISH_RECOVERY_POINT(context);
  if (code == RUN_COMPLETED) OpenEnvelope();
  LeaveRecoveryPoint(&context);
  return code == RUN_COMPLETED;
}

// The target folder: -d, or else the current folder. Without -d the
// trailer's folder is made below it when it is relative and stays below
// it; a folder that climbs out or is absolute (a drive, a rooted or a
// network path) gives only its last name there, with a line that says so.
// What the run creates is confined to the target (PosixConfineOutput)
// unless links are to be followed; test creates nothing.
void ChooseTargetFolder(const ExtractRequest& request) {
  std::string target = CurrentFolder;
  if (request.testing) {
    CopyText(UnzipFolder, CurrentFolder, FOLDER_CAPACITY);
  } else if (!request.folder.empty()) {
    target = ProgramPath(request.folder, "folder");
    CopyText(UnzipFolder, target.c_str(), FOLDER_CAPACITY);
  } else {
    std::string folder = UnzipFolder;
    std::string used = FolderUsedHere(folder);
    std::string problem = FolderPlaceProblem(PlaceOfFolder(folder));
    if (!problem.empty()) {
      std::fprintf(stderr, "fardel-sfx: the archive's folder %s %s; unpacking into %s\n",
                   PrintableText(folder).c_str(), problem.c_str(),
                   used == CurrentFolder ? "the current folder" : PrintableText(used).c_str());
    }
    CopyText(UnzipFolder, used.c_str(), FOLDER_CAPACITY);
  }
  if (!request.testing && !request.followLinks) PosixConfineOutput(target.c_str());
  if (!request.testing && request.verbosity == Verbosity::Verbose) {
    std::printf("unpacking into %s\n", PrintableText(UnzipFolder).c_str());
  }
}

// Why the host refused to create what the run stopped at, when the
// confinement did: a link on the way, or a path outside the target.
void ReportRefusedOutput() {
  const char* path;
  PosixOutputRefusal refusal = PosixRefusedOutput(&path);
  std::string shown = PrintableText(path);
  if (refusal == POSIX_REFUSED_LINK) {
    std::fprintf(stderr,
                 "fardel-sfx: %s: a symbolic link: extract writes through no link below the target folder "
                 "(--follow-links does)\n",
                 shown.c_str());
  } else if (refusal == POSIX_REFUSED_OUTSIDE) {
    std::fprintf(stderr, "fardel-sfx: %s: outside the target folder: not created\n", shown.c_str());
  }
}

void StorePassword(const std::string& text) {
  Password = static_cast<char*>(PlatformGlobalAllocFixed(static_cast<uint32_t>(text.size()) + 1));
  CopyText(Password, text.c_str(), static_cast<uint32_t>(text.size()) + 1);
}

// The header record LoadHeader took, as the tool's walks take it.
SfxHeaderRecord LoadedHeader() {
  SfxHeaderRecord header;
  memcpy(&header, const_cast<SfxHeaderRecord*>(&SfxHeader), sizeof(header));
  return header;
}

// test's checks of the walk of its file, made before its run: the
// password question needs one of them.
WalkChecks Checks;

bool EncryptedMembers(const ExtractRequest& request) {
  if (request.testing) return Checks.encrypted;
  return HasEncryptedMembers(request.file, LoadedHeader(), request.set ? &Set : nullptr);
}

// From the file when one is named; else asked for when the header or the
// archive's members call for one.
void ObtainPassword(const ExtractRequest& request) {
  if (!request.passwordFile.empty()) {
    StorePassword(ReadPasswordFile(request.passwordFile));
    return;
  }
  bool needed = (SfxHeader.Flags & SFX_FLAG_PASSWORD) || EncryptedMembers(request);
  std::string typed;
  if (needed && ReadHiddenLine("Password: ", &typed)) StorePassword(typed);
}

// The run's boxes: the disk prompts of a set, a test's stop boxes, and
// the console for the rest, with a CRC-32 failure of deflate data that the
// inflater turned down named as that damage.
int RunBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  ProgramBox box = ShownBox(text, type);
  int answer;
  if (AnswerDiskPrompt(box, &answer)) return answer;
  if (RecordingStops && IsStopBox(type)) {
    RecordStopBox(box);
    return ANSWER_OK;
  }
  if (IsStopBox(type) && StopsAtInvalidDeflateData(box)) {
    return ConsoleBox(owner, InvalidDeflateDataText().c_str(), caption, type);
  }
  return ConsoleBox(owner, text, caption, type);
}

// extract names each member unless quiet, test only when verbose.
MemberListing ListingOf(const ExtractRequest& request) {
  if (request.testing) return request.verbosity == Verbosity::Verbose ? MemberListing::Testing : MemberListing::None;
  return request.verbosity == Verbosity::Quiet ? MemberListing::None : MemberListing::Unpacking;
}

void PrepareRun(const ExtractRequest& request) {
  TakeHeaderModes(SfxHeader.Flags);
  if (request.overwrite || request.testing) OverwriteDefault = 1;
  PosixSetDiscardOutput(request.testing);
  StartMemberListing(ListingOf(request));
  MeterVisible = 0;
  FileCount = BytesDone = LastMeterBytes = 0;
}

// The pairs of member names that are one on Windows, as the walk of the
// file found them, each on stderr; false when there are none.
bool ReportNameCollisions() {
  for (const std::string& text : Checks.collisions) {
    std::fprintf(stderr, "fardel-sfx: Windows name collision: %s\n", text.c_str());
  }
  return !Checks.collisions.empty() || CollidedMemberCount() != 0;
}

int ReportRun(const ExtractRequest& request, int code) {
  std::fflush(stdout);
  if (code != RUN_COMPLETED) {
    if (!request.testing) ReportRefusedOutput();
    std::fprintf(stderr, "fardel-sfx: %s\n", GetMessageText(MSG_UNZIP_ABORTED));
    return EXIT_RUN_FAILED;
  }
  bool quiet = request.verbosity == Verbosity::Quiet;
  if (request.testing) {
    // What the run unpacked must also be what the central directory lists,
    // which every other ZIP reader shows and unpacks.
    const std::string& mismatch = Checks.directoryMismatch;
    bool collided = ReportNameCollisions();
    if (!mismatch.empty()) {
      std::fprintf(stderr, "fardel-sfx: %s\n", PrintableText(request.file + ": damaged: " + mismatch).c_str());
    }
    if (FailedMemberCount() != 0) {
      std::fprintf(stderr, "fardel-sfx: %u of %s failed\n", FailedMemberCount(),
                   CountedText(TestedMemberCount(), "member", "members").c_str());
      return EXIT_RUN_FAILED;
    }
    if (!mismatch.empty()) return EXIT_RUN_FAILED;
    if (!quiet) std::printf("%s tested, every CRC-32 matched\n", CountedText(FileCount, "file", "files").c_str());
    return collided ? EXIT_NAME_COLLISION : EXIT_DONE;
  }
  // The program's own summary, as its last box words it.
  char summary[MESSAGE_BUFFER_SIZE];
  FormatText(summary, sizeof(summary), GetMessageText(MSG_FILES_UNZIPPED), FileCount);
  if (!quiet) std::printf("%s\n", summary);
  if (KeptFileCount() == 0) return EXIT_DONE;
  if (!quiet) std::printf("%s kept\n", CountedText(KeptFileCount(), "existing file", "existing files").c_str());
  return EXIT_FILES_KEPT;
}

// extract's one run; test's runs, each resumed after a member that failed
// its own check, until the walk ends or stops elsewhere.
int RunAndResume(const ExtractRequest& request) {
  if (!request.testing) return UnzipArchive();
  StartTestReport();
  RecordingStops = true;
  int code = UnzipArchive();
  while (code == UNWIND_FAILED && ReportMemberFailure()) code = ResumeUnzipArchive();
  RecordingStops = false;
  return code;
}

int RunUnpackingCommand(const std::vector<std::string>& args, bool testing) {
  ExtractRequest request;
  if (!ParseRequest(args, testing, &request)) return EXIT_DONE;
  if (request.verbosity == Verbosity::Verbose) std::printf("code page %s\n", CodePageText().c_str());
  std::string archivePath;
  const std::string subject = request.file;   // as given: a set's folder, not its program file
  request.set = FindSpannedSet(request.file, &Set);
  std::string mixedSet = request.set ? SetReplacementNote(Set.folder) : "";
  if (!mixedSet.empty()) std::fprintf(stderr, "fardel-sfx: %s\n", PrintableText(mixedSet).c_str());
  if (request.set) {
    request.file = SetProgramFile(Set);
    LoadHeader(request.file, true);
    archivePath = MountSpannedSet(Set, request.verbosity == Verbosity::Verbose);
  } else {
    archivePath = ProgramPath(request.file, "file");
    LoadHeader(request.file, false);
  }
  PrepareProgramState(archivePath);
  InstallConsoleBoxes(request.keepExisting ? OverwriteAnswers::KeepAll : OverwriteAnswers::Ask, subject,
                      request.verbosity != Verbosity::Quiet);
  PosixSetMessageBoxHandler(RunBox);
  if (!OpenEnvelopeGuarded()) return EXIT_RUN_FAILED;
  if (!StubFinished(SfxHeader.CompleteMark)) {
    std::fprintf(stderr, "%s\n", ProgramStopLine(GetMessageText(MSG_INCOMPLETE_STUB), subject).c_str());
    return EXIT_BAD_STUB;
  }
  ChooseTargetFolder(request);
  if (testing) Checks = CheckWalkedMembers(request.file, LoadedHeader(), request.set ? &Set : nullptr);
  ObtainPassword(request);
  PrepareRun(request);
  int code = ReportRun(request, RunAndResume(request));
  return testing && code == EXIT_DONE && !mixedSet.empty() ? EXIT_RUN_FAILED : code;   // test: a mixed set fails
}

// The last stop message of a run that prints nothing; every box answers
// "could not show".
std::string StopText;

int RecordStopText(WindowHandle, const char* text, const char*, uint32_t) {
  StopText = HostForm(text);
  return 0;
}

}  // namespace

int RunExtractCommand(const std::vector<std::string>& args) { return RunUnpackingCommand(args, false); }

int RunTestCommand(const std::vector<std::string>& args) { return RunUnpackingCommand(args, true); }

bool TestUnpacksEveryMember(const std::string& file, const std::string& password, std::string* stopText) {
  ExtractRequest request;
  request.testing = true;
  request.file = file;
  LoadHeader(file, false);
  PrepareProgramState(ProgramPath(file, "file"));
  PosixSetMessageBoxHandler(RecordStopText);
  StopText.clear();
  bool passed = OpenEnvelopeGuarded();
  if (passed) {
    ChooseTargetFolder(request);
    if (!password.empty()) StorePassword(password);
    PrepareRun(request);
    passed = UnzipArchive() == RUN_COMPLETED;
  }
  *stopText = StopText;
  return passed;
}
