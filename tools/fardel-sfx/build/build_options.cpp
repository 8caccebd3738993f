// The options of the build command: one table of switches that set header
// flags, and the options with values. Each switch maps to one SFX_FLAG_
// bit, so the table doubles as the documentation of the flags. The
// test-only switches (test_only_switches.h) come after the user's options,
// in the parser's table as in the help, where they have a section of
// their own.
#include "tools/fardel-sfx/build/build_options.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "common/sfx_header.h"
#include "common/zip_format.h"
#include "tools/fardel-sfx/shared/command_line.h"
#include "tools/fardel-sfx/shared/file_io.h"
#include "tools/fardel-sfx/shared/file_system.h"
#include "tools/fardel-sfx/build/member_coder.h"
#include "tools/fardel-sfx/build/member_deflate.h"
#include "tools/fardel-sfx/shared/password_input.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/version_options.h"

namespace {

// The volume file name of a set written with "--volumes SIZE DIR".
const char DEFAULT_SET_NAME[] = "SETUP.EXE";

// Compared with the definition's long name, so this must stay spelled as in the table below.
// ApplyOption has no branch for it: the option takes effect only through InputsOf and
// TakesDirectoryOptions.
const char DIRECTORY_OPTION[] = "--directory";

const char TEST_ONLY_HEADING[] =
    "test-only options (for files that test the program, never for files to ship; a build\n"
    "with one says on stderr what the file does when run):";

// One row serves three readers: the option table with its help, ApplyFlagSwitch, which sets the
// bit, and OptionsOfFlags, which turns bits back into option names. A new switch that only sets a
// bit needs a row and nothing else.
struct FlagSwitch {
  const char* name;
  uint32_t flag;
  const char* help;
};

// The order here is the order of the switches in the help and in what OptionsOfFlags returns.
const FlagSwitch FlagSwitches[] = {
    {"--overwrite", SFX_FLAG_OVERWRITE, "overwrite existing files without asking (the user may still choose)"},
    {"--setup-title", SFX_FLAG_SETUP_TITLE, "title the main window with --title, or \"Setup\" without one"},
    {"--auto", SFX_FLAG_AUTO, "unpack unattended unless started with /NOAUTO"},
    {"--password-flag", SFX_FLAG_PASSWORD, "ask for the password before the first run; set by itself when a member is encrypted, refused when none is"},
    {"--crc-from-sections", SFX_FLAG_CRC_FROM_SECTIONS, "start the envelope check at the stub's section table; needed by a file to be signed (Authenticode)"},
    {"--exe-volumes", SFX_FLAG_EXE_VOLUMES, "spanned volumes end in .EXE rather than .ZIP; with --volumes, volume 1 is OUT.exe"},
};

// Filled at the first call and kept in a static, so the reference returned outlives the call. The
// test-only switches are left out on purpose: the help prints this list and theirs under separate
// headings.
const std::vector<OptionDefinition>& BuildOptionDefinitions() {
  static std::vector<OptionDefinition> definitions;
  if (definitions.empty()) {
    std::vector<OptionDefinition> own = {
        {"--output", "-o", "OUT.exe", "the self-extractor to write (required); - writes it to standard output"},
        {"--directory", "-C", "DIR", "read the inputs after it from DIR, stored by their paths below it (as tar); -C DIR . packs DIR's contents"},
        {"--stub", nullptr, "PATH", "the stub image (default: FARDEL_STUB, then beside the tool)"},
        {"--zip", nullptr, "IN.zip", "copy this ZIP archive instead of packing inputs"},
        {"--level", nullptr, "N", "deflate level 1..12, 0 stores (default 12; see the levels below)"},
        {"--threads", nullptr, "N", "compress on N threads, 1..128 (default: every core); the output is the same for any N"},
        {"--exclude", nullptr, "PATTERN", "leave out members whose name matches PATTERN (fnmatch), folders with their contents"},
        {"--volumes", nullptr, "SIZE", "write a set spanned over disks of SIZE bytes (k, M) into disk1, disk2, ... beside OUT.exe"},
        {"--password", nullptr, nullptr, "encrypt every file, with a password asked for twice (see the warning below)"},
        {"--password-file", nullptr, "FILE", "encrypt every file, with the first line of FILE as the password; with --zip, check the encrypted members with it"},
        {"--folder", nullptr, "TEXT", "default target folder (at most 260 bytes)"},
        {"--message", nullptr, "TEXT", "message shown at start-up (at most 513 bytes)"},
        {"--ask", nullptr, "yes-no|ok-cancel", "make the start-up message a question"},
        {"--title", nullptr, "TEXT", "custom title for the start-up message and --setup-title (at most 64 bytes)"},
        {"--info", nullptr, "TEXT", "text shown for the -info switch (at most 511 bytes)"},
        {"--no-trailer", nullptr, nullptr, "write no trailer (no folder, message, title or info)"},
        {"--product-name", nullptr, "TEXT", "product name in the file's version resource (see the version resource below)"},
        {"--description", nullptr, "TEXT", "file description in the version resource"},
        {"--company", nullptr, "TEXT", "company name in the version resource"},
        {"--product-version", nullptr, "A.B.C.D", "file and product version in the version resource, each part 0..65535"},
        {"--copyright", nullptr, "TEXT", "copyright notice in the version resource"},
    };
    // A null value name marks an option that takes no value, as for --password and --no-trailer
    // above.
    for (const FlagSwitch& flag : FlagSwitches) own.push_back({flag.name, nullptr, nullptr, flag.help});
    definitions = WithCommonOptions(own, "print no summary and no progress bar",
                                    "list every member packed from files and folders in the summary");
  }
  return definitions;
}

// The parser's table: the user's options, then the test-only switches.
const std::vector<OptionDefinition>& AllOptionDefinitions() {
  // A copy of the user's options with the test-only ones appended. It goes to the parser only;
  // PrintBuildHelp reads the two lists it is made from.
  static std::vector<OptionDefinition> definitions;
  if (definitions.empty()) {
    definitions = BuildOptionDefinitions();
    for (const OptionDefinition& definition : TestOnlyOptionDefinitions()) definitions.push_back(definition);
  }
  return definitions;
}

// Returns false when the name is no row of the table, which sends the caller on to ApplyOption.
// Bits are only ever added here, so giving a switch twice is the same as giving it once.
bool ApplyFlagSwitch(const std::string& name, BuildOptions* options) {
  for (const FlagSwitch& flag : FlagSwitches) {
    if (name == flag.name) {
      options->envelope.flags |= flag.flag;
      return true;
    }
  }
  return false;
}

// ok-cancel sets the question bit as well, so a test of SFX_FLAG_STARTUP_QUESTION alone, as in
// CheckCombinations, covers both kinds. Refuse ends the process, which is why no return follows
// it.
uint32_t QuestionFlags(const std::string& kind) {
  if (kind == "yes-no") return SFX_FLAG_STARTUP_QUESTION;
  if (kind == "ok-cancel") return SFX_FLAG_STARTUP_QUESTION | SFX_FLAG_STARTUP_OKCANCEL;
  Refuse(EXIT_USAGE, "option --ask takes yes-no or ok-cancel, not " + kind);
}

// Text and flag are set together, so that the header's flag goes with the trailer's title. A
// second --title replaces the text and leaves the flag as it is.
void SetTitle(BuildOptions* options, const std::string& title) {
  options->texts.title = title;
  options->envelope.flags |= SFX_FLAG_CUSTOM_TITLE;
}

// Applies one option with a value, or a switch without a flag bit.
void ApplyOption(const std::string& name, const std::string& value, BuildOptions* options) {
  // The version options are tried first and store their own values; versionGiven is what makes
  // RunBuildCommand rewrite the stub's version fields. A name that matches no branch of this
  // chain, such as --directory, is passed over without a message.
  if (ApplyVersionOption(name, value, &options->version)) {
    options->versionGiven = true;
  } else if (name == "--output") {
    options->output = value;
  } else if (name == "--stub") {
    options->stub = value;
  } else if (name == "--zip") {
    options->zip = value;
  } else if (name == "--level") {
    options->level = ParseIntegerOption(name, value, DEFLATE_LEVEL_STORE, DEFLATE_LEVEL_MAX);
  } else if (name == "--threads") {
    options->threads = unsigned(ParseIntegerOption(name, value, 1, int(BUILD_THREADS_MAX)));
  } else if (name == "--exclude") {
    // Patterns add up over repeated options, while for most options with a value a later one
    // replaces the earlier.
    options->excludes.push_back(value);
  } else if (name == "--volumes") {
    // The spanned flag is set here too, so --spanned beside --volumes is accepted and adds nothing
    // to the header.
    options->volumeSize = ParseSizeOption(name, value, ZIP_OFFSET_LIMIT);
    options->envelope.flags |= SFX_FLAG_SPANNED;
    options->envelope.checkEndRecord = false;   // the end record is on the last disk
  } else if (name == "--password") {
    options->askPassword = true;
  } else if (name == "--password-file") {
    options->passwordFile = value;
  } else if (name == "--folder") {
    options->texts.folder = value;
  } else if (name == "--message") {
    options->texts.message = value;
  } else if (name == "--ask") {   // the last --ask counts
    // Both bits are cleared before the new ones are set. Otherwise "--ask ok-cancel --ask yes-no"
    // would keep the OK/Cancel bit of the first and still ask with those buttons.
    options->envelope.flags &= ~(SFX_FLAG_STARTUP_QUESTION | SFX_FLAG_STARTUP_OKCANCEL);
    options->envelope.flags |= QuestionFlags(value);
  } else if (name == "--title") {
    SetTitle(options, value);
  } else if (name == "--info") {
    options->texts.info = value;
  } else if (name == "--no-trailer") {
    options->writeTrailer = false;
  }
}

// A test-only switch: its effect, and the switch kept for the warnings.
void ApplyTestOnlySwitch(const TestOnlySwitch& given, BuildOptions* options) {
  // The argument must be the table's own entry, not a copy: its address is kept in testSwitches,
  // and Given looks switches up by that address.
  std::string name = given.name;
  if (name == "--no-crc") {
    options->envelope.checkCrc = false;
  } else if (name == "--no-end-check") {
    options->envelope.checkEndRecord = false;
  } else if (name == "--incomplete") {
    options->envelope.complete = false;
  } else {   // --spanned, --spanned-alone
    options->envelope.flags |= SFX_FLAG_SPANNED;
  }
  // A repeated switch is kept once, in the order first given, so the warnings after the build name
  // it once.
  std::vector<const TestOnlySwitch*>& kept = options->testSwitches;
  if (std::find(kept.begin(), kept.end(), &given) == kept.end()) kept.push_back(&given);
}

// Finds the table entry by name and then looks for its address among the kept ones, so it answers
// only for switches already applied; it is called once the whole command line has been read.
bool Given(const BuildOptions& options, const char* name) {
  const TestOnlySwitch* entry = FindTestOnlySwitch(name);
  return std::find(options.testSwitches.begin(), options.testSwitches.end(), entry) != options.testSwitches.end();
}

// The spanned flag without a set makes a file that asks for disk 1 of
// one: only --spanned-alone makes it, and never beside --volumes. The
// program never checks a spanned file's end record, so --no-end-check
// would change nothing there.
void CheckSpannedCombinations(const BuildOptions& options) {
  // Four cases follow: --spanned by itself is refused, with --volumes it passes, with
  // --spanned-alone it passes as long as no --volumes is given, and --spanned-alone with --volumes
  // is refused.
  bool alone = Given(options, "--spanned-alone");
  if (Given(options, "--spanned") && options.volumeSize == 0 && !alone) {
    Refuse(EXIT_USAGE, "--spanned without --volumes marks one file as disk 1 of a set it is not part of: give "
                       "--volumes SIZE to write a set, or --spanned-alone to make such a file for tests");
  }
  if (alone && options.volumeSize != 0) Refuse(EXIT_USAGE, "--spanned-alone marks one file spanned, not a set: it takes no --volumes");
  // The flag is tested rather than the switches, because --volumes, --spanned and --spanned-alone
  // each set it; this one test covers all three.
  if (Given(options, "--no-end-check") && (options.envelope.flags & SFX_FLAG_SPANNED)) {
    Refuse(EXIT_USAGE, "--no-end-check changes nothing in a spanned file: the program never checks its end record");
  }
}

// A --zip archive is copied as it is: its members are neither encrypted,
// left out nor spread over disks. A password file gives the password that
// the check of the finished file unpacks its encrypted members with.
void CheckZipCombinations(const BuildOptions& options) {
  // Only the prompted password is refused. --password-file is let through, as BuildSingleFile
  // hands its password to the check of the copied archive.
  if (options.askPassword) {
    Refuse(EXIT_USAGE, "--zip copies an archive as it is: encrypt its members when making it; --password-file gives "
                       "the password to check them with");
  }
  if (options.volumeSize != 0) Refuse(EXIT_USAGE, "--volumes packs files and folders, not --zip");
  if (!options.excludes.empty()) Refuse(EXIT_USAGE, "--exclude leaves out files and folders, not --zip members");
  // With --zip there are no inputs for a -C to act on, so its presence is known only from
  // changesFolder; without this test the option would be ignored silently.
  if (options.changesFolder) Refuse(EXIT_USAGE, "-C names files and folders to pack from a folder, not --zip");
}

// "-o -": the file goes to standard output, which must not be a terminal.
void CheckStandardOutput(const BuildOptions& options) {
  // Any other output passes untouched. The terminal test comes last, so a set sent to "-" is told
  // about --volumes wherever standard output leads.
  if (options.output != STANDARD_OUTPUT_PATH) return;
  if (options.volumeSize != 0) Refuse(EXIT_USAGE, "--volumes writes a set of files: give -o DIR/NAME.EXE, not -o -");
  if (isatty(STDOUT_FILENO)) {
    Refuse(EXIT_USAGE, "standard output is a terminal: give -o FILE, or send standard output to a file or a pipe");
  }
}

// Runs after all options are applied and the set folder is taken, so the order of options on the
// command line does not matter. Refuse ends the process, so the first rule broken is the only one
// reported.
void CheckCombinations(const BuildOptions& options) {
  if (options.output.empty()) Refuse(EXIT_USAGE, "build needs -o OUT.exe");
  CheckStandardOutput(options);
  // This line and the next together demand exactly one source: either an archive to copy or at
  // least one input to pack.
  if (!options.zip.empty() && !options.inputs.empty()) Refuse(EXIT_USAGE, "--zip takes no other inputs");
  if (options.zip.empty() && options.inputs.empty()) Refuse(EXIT_USAGE, "nothing to pack: name files or folders, or --zip");
  if ((options.envelope.flags & SFX_FLAG_STARTUP_QUESTION) && options.texts.message.empty()) {
    Refuse(EXIT_USAGE, "--ask needs --message");
  }
  if (options.askPassword && !options.passwordFile.empty()) Refuse(EXIT_USAGE, "give --password or --password-file, not both");
  // For packed inputs the options alone tell whether anything will be encrypted. For --zip that is
  // known only once the archive has been copied, so BuildSingleFile makes the same refusal there
  // from the count of encrypted members.
  bool encrypts = options.askPassword || !options.passwordFile.empty();
  if ((options.envelope.flags & SFX_FLAG_PASSWORD) && options.zip.empty() && !encrypts) {
    RefusePasswordFlagWithoutEncryption();
  }
  CheckSpannedCombinations(options);
  if (!options.zip.empty()) CheckZipCombinations(options);
  const TrailerTexts& texts = options.texts;
  // A text counts as given when it is not empty, so --no-trailer together with an empty --message
  // passes.
  bool anyText = !texts.folder.empty() || !texts.message.empty() || !texts.title.empty() || !texts.info.empty();
  if (!options.writeTrailer && anyText) Refuse(EXIT_USAGE, "--no-trailer leaves no room for --folder, --message, --title or --info");
}

// "--volumes SIZE DIR INPUT..." without -o: the first operand is the folder
// the set goes into, and its volumes are named after DEFAULT_SET_NAME. It
// stands for -o, so that no -C applies to it.
void TakeSetFolder(BuildOptions* options) {
  // For example, "--volumes 1440k out docs" gives the output out/SETUP.EXE and leaves docs as the
  // only input. With a single operand nothing is taken, since no input would remain, and
  // CheckCombinations then refuses the missing -o.
  if (options->volumeSize == 0 || !options->output.empty() || options->inputs.size() < 2) return;
  // The operand's bare word is used, not InputPath, which would put the -C folder before it.
  options->output = options->inputs.front().word + "/" + DEFAULT_SET_NAME;
  options->inputs.erase(options->inputs.begin());
}

// The operands as inputs, each with the -C folder in force where it
// stands: every -C names its folder from the one before it, as tar reads
// its -C, an absolute one from the root.
std::vector<BuildInput> InputsOf(const ParsedCommandLine& parsed) {
  // Options and operands are walked side by side, and the option position only moves forward. For
  // "-C a x -C b y -C /c z", x is read from a, y from b below a, and z from /c. A -C after the
  // last operand is never reached and changes no input.
  std::vector<BuildInput> inputs;
  std::string folder;
  auto option = parsed.options.begin();
  for (size_t index = 0; index < parsed.operands.size(); ++index) {
    for (; option != parsed.options.end() && option->operandsBefore <= index; ++option) {
      if (std::string(option->definition->name) != DIRECTORY_OPTION) continue;
      // The first character can be looked at because TakesDirectoryOptions has already refused
      // empty values; it has to run before this function.
      folder = option->value[0] == '/' ? option->value : JoinPath(folder, option->value);
    }
    inputs.push_back({parsed.operands[index], folder});
  }
  return inputs;
}

// An empty -C would name the current folder by no name at all.
bool TakesDirectoryOptions(const ParsedCommandLine& parsed) {
  // The loop goes on after the first -C so that an empty one further along is refused too.
  bool given = false;
  for (const ParsedOption& option : parsed.options) {
    if (std::string(option.definition->name) != DIRECTORY_OPTION) continue;
    if (option.value.empty()) Refuse(EXIT_USAGE, "option --directory needs DIR, not an empty word");
    given = true;
  }
  return given;
}

}  // namespace

// Returns false when help or version was asked for and answered; the caller then ends with success
// and must not build, as the options are only partly filled. On true, every combination has been
// checked. Wrong command lines do not return at all.
bool ParseBuildOptions(const std::vector<std::string>& args, BuildOptions* options) {
  *options = BuildOptions{};
  options->level = DEFLATE_LEVEL_DEFAULT;
  // The default is held to the same upper limit that --threads accepts, however many cores there
  // are.
  options->threads = std::min(AvailableThreads(), BUILD_THREADS_MAX);
  options->writeTrailer = true;
  // No flags yet, and the CRC check, the end record check and the complete mark all on. Options
  // only turn these off: the test-only switches each their own, and --volumes the end record
  // check.
  options->envelope = EnvelopeSettings{0, true, true, true};
  RefuseAttachedPassword(args);
  ParsedCommandLine parsed = ParseCommandLine(args, AllOptionDefinitions());
  // Answered before any combination is checked, so that asking for help needs neither -o nor
  // inputs.
  if (AnswerHelpOrVersion(parsed, PrintBuildHelp)) return false;
  options->changesFolder = TakesDirectoryOptions(parsed);
  options->inputs = InputsOf(parsed);
  std::vector<std::string> operandPaths;
  // Made before TakeSetFolder removes the first input, so that these paths still match the parsed
  // operands one for one.
  for (const BuildInput& input : options->inputs) operandPaths.push_back(InputPath(input));
  RefusePasswordInArguments(args, parsed, operandPaths);
  // Applied in command line order, which is what lets a later value win. Each name goes to the
  // first that knows it: the test-only switches, then the flag switches, then the options with
  // values.
  for (const ParsedOption& option : parsed.options) {
    const char* name = option.definition->name;
    if (const TestOnlySwitch* given = FindTestOnlySwitch(name)) {
      ApplyTestOnlySwitch(*given, options);
    } else if (!ApplyFlagSwitch(name, options)) {
      ApplyOption(name, option.value, options);
    }
  }
  options->quiet = parsed.verbosity == Verbosity::Quiet;
  options->verbose = parsed.verbosity == Verbosity::Verbose;
  // Has to come before the checks, which would otherwise refuse "--volumes SIZE DIR INPUT" for its
  // missing -o, and after the loop, which sets the volume size and output it looks at.
  TakeSetFolder(options);
  CheckCombinations(*options);
  return true;
}

// The reverse of the parsing above, for flags that stand for an option without a text of its own.
// Bits with no row in the table, such as the custom title and the spanned flag, yield nothing.
std::vector<std::string> OptionsOfFlags(uint32_t flags) {
  std::vector<std::string> options;
  if (flags & SFX_FLAG_STARTUP_QUESTION) {
    // The OK/Cancel bit is looked at only under the question bit, matching QuestionFlags; on its
    // own it names no option.
    options.push_back((flags & SFX_FLAG_STARTUP_OKCANCEL) ? "--ask ok-cancel" : "--ask yes-no");
  }
  for (const FlagSwitch& flag : FlagSwitches) {
    // The password flag is skipped because encrypting the members sets it, and a build from files
    // refuses --password-flag without encryption.
    if ((flags & flag.flag) && flag.flag != SFX_FLAG_PASSWORD) options.push_back(flag.name);
  }
  return options;
}

void PrintBuildHelp(std::FILE* stream) {
  std::fprintf(stream,
               "usage: fardel-sfx build -o OUT.exe [options] FILE-OR-FOLDER...\n"
               "       fardel-sfx build -o OUT.exe [options] --zip IN.zip\n"
               "       fardel-sfx build -o DIR/NAME.EXE --volumes SIZE [options] FILE-OR-FOLDER...\n"
               "       fardel-sfx build --volumes SIZE DIR [options] FILE-OR-FOLDER...   (volumes named %s)\n"
               "Makes a self-extractor: the stub, the settings trailer and a ZIP archive.\n"
               "A file or folder is stored under its own name, a folder with everything below it; after\n"
               "-C DIR, by its path below DIR, and . stands for DIR's contents.\n\n"
               "options:\n", DEFAULT_SET_NAME);
  PrintOptionHelp(stream, BuildOptionDefinitions());
  std::fprintf(stream, "\nlevels: 0 stores every member. 1 to 9 deflate with a quick search for matches: 1 is the\n"
                       "fastest, and each level up searches longer for smaller output. 10 to 12 also look for the\n"
                       "cheapest coding of each block: slower again, and smaller; 12 gives the smallest output.\n"
                       "At any level, a member (or a part of a large one) that deflate does not shrink is stored.\n");
  std::fprintf(stream, "\nversion resource: the stub names itself \"Self-extractor\" to Windows' Properties dialog.\n"
                       "Any of --product-name, --description, --company, --product-version and --copyright\n"
                       "replaces that with a version resource of the fields given (texts in UTF-8, without\n"
                       "control characters); where they take more room than the stub's own, the file grows by\n"
                       "whole blocks of 512 bytes.\n");
  std::fprintf(stream, "\n%s\n", TEST_ONLY_HEADING);
  PrintOptionHelp(stream, TestOnlyOptionDefinitions());
  std::fprintf(stream, "\nwarning: --password and --password-file use traditional ZIP encryption, which only deters\n"
                       "casual reading: it falls to a known-plaintext attack and is no protection for secrets.\n");
  // The numbers come from the constants the tool exits with; their order must follow the order of
  // the descriptions in the text.
  std::fprintf(stream,
               "\nexit codes: %d done; %d wrong command line; %d an input, the stub or the output cannot be read\n"
               "or written; %d the input holds what the stub cannot unpack; %d the stub image is unusable\n",
               EXIT_DONE, EXIT_USAGE, EXIT_UNREADABLE, EXIT_UNSUPPORTED, EXIT_BAD_STUB);
}

// Shared by CheckCombinations, which can tell before anything is written, and BuildSingleFile,
// which can tell only after the ZIP data is out, so that both give the same message and exit code.
void RefusePasswordFlagWithoutEncryption() {
  Refuse(EXIT_USAGE, "--password-flag asks for a password, but no member is encrypted: --password and "
                     "--password-file encrypt the members, and set the flag themselves");
}
