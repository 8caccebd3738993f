// The build command. Everything that can be checked before writing is
// checked first (options, trailer texts, stub, member names and sizes,
// that the output is none of the inputs); the output is then written in
// one pass into a temporary file beside it: the stub image and the
// trailer as placeholders, the ZIP data, and finally the envelope again
// with the header filled in and its CRC-32, which covers figures known
// only once the ZIP data is out. Only then is the temporary file renamed
// over the output (temporary_output.h).
#include "tools/fardel-sfx/build/build_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "tools/fardel-sfx/build/build_options.h"
#include "tools/fardel-sfx/build/build_progress.h"
#include "tools/fardel-sfx/build/build_summary.h"
#include "tools/fardel-sfx/build/copied_archive_check.h"
#include "tools/fardel-sfx/build/copied_settings.h"
#include "tools/fardel-sfx/build/envelope_writer.h"
#include "tools/fardel-sfx/build/build_output.h"
#include "tools/fardel-sfx/shared/file_system.h"
#include "tools/fardel-sfx/build/member_data.h"
#include "tools/fardel-sfx/shared/member_names.h"
#include "tools/fardel-sfx/build/member_scan.h"
#include "tools/fardel-sfx/shared/password_input.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/stub_image.h"
#include "tools/fardel-sfx/build/temporary_output.h"
#include "tools/fardel-sfx/build/trailer_writer.h"
#include "tools/fardel-sfx/build/volume_set.h"
#include "tools/fardel-sfx/build/windows_names.h"
#include "tools/fardel-sfx/build/zip_copier.h"
#include "tools/fardel-sfx/build/zip_writer.h"

namespace {

// The volume files are named after OUT.exe without its extension; the
// disk folders go beside it.
VolumeSetSettings VolumeSettingsOf(const BuildOptions& options) {
  std::string folder = FolderOf(options.output);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string name = options.output.substr(options.output.rfind('/') + 1);
  if (name.empty()) Refuse(EXIT_USAGE, "with --volumes, -o names the self-extractor file, not a folder");
  std::string stem = name.substr(0, name.rfind('.'));
  return VolumeSetSettings{folder, stem, options.volumeSize, (options.envelope.flags & SFX_FLAG_EXE_VOLUMES) != 0};
}

std::vector<MemberSource> CheckedMembers(const BuildOptions& options) {
  std::vector<MemberSource> members = CollectMembers(options.inputs, options.excludes);
  if (options.volumeSize != 0) LeaveOutEarlierSet(members, VolumeSettingsOf(options));
  std::set<std::string> seen;
  for (const MemberSource& member : members) {
    CheckInputNameEncoding(member.name, member.path);
    CheckMemberName(member.name);
    CheckUniqueName(member.name, seen);
    CheckInputSize(member.path, member.size);
  }
  CheckWindowsNames(members, options.texts.folder);
  return members;
}

using FileIdentity = std::pair<dev_t, ino_t>;

// The files the build reads, by device and inode, each with what it is
// and the path it was named by.
std::map<FileIdentity, std::string> InputIdentities(const BuildOptions& options, const StubImage& stub,
                                                    const std::vector<MemberSource>& members) {
  std::vector<std::pair<std::string, std::string>> inputs = {
      {stub.path, "stub"}, {options.zip, "ZIP file"}, {options.passwordFile, "password file"}};
  for (const MemberSource& member : members) {
    if (!member.directory) inputs.push_back({member.path, "input"});
  }
  std::map<FileIdentity, std::string> identities;
  for (const auto& [path, what] : inputs) {
    struct stat info;
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) identities.insert({{info.st_dev, info.st_ino}, what + " " + path});
  }
  return identities;
}

// Refuses, before anything is written, a build that would replace one of
// the files it reads: the output, through any link, or for a set any file
// of an earlier set in its disk folders. A single output that exists must
// be a regular file, as only such a file can be replaced by a rename, and
// one this process may write: the rename would replace a read-only file
// that opening it for writing would not.
void CheckReplacedFiles(const BuildOptions& options, const OutputPlace* single, const StubImage& stub,
                        const std::vector<MemberSource>& members) {
  std::map<FileIdentity, std::string> inputs = InputIdentities(options, stub, members);
  auto checkInputs = [&](const std::string& path, const struct stat& info) {
    auto input = inputs.find({info.st_dev, info.st_ino});
    if (input != inputs.end()) Refuse(EXIT_USAGE, "output " + path + " is the same file as " + input->second);
  };
  if (single != nullptr) {
    if (!single->exists) return;
    const std::string& path = options.output;
    if (S_ISDIR(single->info.st_mode)) RefuseFile(EXIT_UNREADABLE, path, std::strerror(EISDIR));
    if (!S_ISREG(single->info.st_mode)) RefuseFile(EXIT_UNREADABLE, path, "not a regular file");
    checkInputs(path, single->info);
    if (::faccessat(single->folder, single->name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0) {
      RefuseSystemError(EXIT_UNREADABLE, path);
    }
    return;
  }
  for (const std::string& path : EarlierSetFiles(VolumeSettingsOf(options))) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) checkInputs(path, info);
  }
}

uint64_t InputBytes(const std::vector<MemberSource>& members) {
  uint64_t total = 0;
  for (const MemberSource& member : members) total += member.size;
  return total;
}

std::string PasswordOf(const BuildOptions& options) {
  if (!options.passwordFile.empty()) return ReadPasswordFile(options.passwordFile);
  if (options.askPassword) return PromptForPassword();
  return "";
}

void BuildSingleFile(const BuildOptions& options, const OutputPlace* place, const StubImage& stub,
                     const std::vector<uint8_t>& trailer, const std::vector<MemberSource>& members,
                     const ZipWriterSettings& writer) {
  bool toStandardOutput = place == nullptr;
  BuildOutput output = CreateTemporaryOutput(place, options.output);
  WriteOutput(output, stub.bytes);
  WriteOutput(output, trailer);
  ZipTarget target = SingleFileTarget(output);
  ZipLayout layout = options.zip.empty() ? WriteZipFromMembers(target, members, writer)
                                         : CopyZipArchive(output, options.zip, options.texts.folder);
  if ((options.envelope.flags & SFX_FLAG_PASSWORD) && layout.encryptedMembers == 0) {
    RefusePasswordFlagWithoutEncryption();
  }
  RewriteOutputStart(output, BuildEnvelope(stub, trailer, options.envelope, layout));
  uint64_t fileSize = output.position;
  if (!toStandardOutput) SyncOutputFile(output);
  CloseOutputFile(output);
  // A copied archive was made elsewhere: the finished file must unpack
  // before the build counts as done. A refusal removes the temporary.
  if (!options.zip.empty()) {
    CheckCopiedArchive(output.place, options.zip, writer.password);
    WarnOfUncopiedSettings(options.zip, layout.copiedFrom);
  }
  if (toStandardOutput) {
    CopyToStandardOutput(output);
    DropTemporaryFile();
  } else {
    MoveTemporaryFileInto(*place, options.output);
  }
  EndProgress();
  WarnOfTestOnlySwitches(ShownOutput(options.output), options.testSwitches);
  if (!options.quiet) {
    PrintBuildSummary(options.output, stub, trailer.size(), layout, fileSize, VerdictOfSwitches(options.testSwitches));
  }
  if (options.verbose) PrintPackedMembers(options.output, members);
}

void BuildVolumeSet(const BuildOptions& options, const StubImage& stub, const std::vector<uint8_t>& trailer,
                    const std::vector<MemberSource>& members, const ZipWriterSettings& writer) {
  VolumeSet set{VolumeSettingsOf(options), {}, false, {}, {}};
  std::vector<uint8_t> placeholder(stub.bytes);
  placeholder.insert(placeholder.end(), trailer.begin(), trailer.end());
  ZipTarget target = StartVolumeSet(set, placeholder);
  ZipLayout layout = WriteZipFromMembers(target, members, writer);
  FinishVolumeSet(target, BuildEnvelope(stub, trailer, options.envelope, layout));
  EndProgress();
  WarnOfTestOnlySwitches(ShownOutput(set.settings.folder), options.testSwitches);
  if (!options.quiet) PrintSetSummary(set, stub, trailer.size(), layout, VerdictOfSwitches(options.testSwitches));
  if (options.verbose) PrintPackedMembers(options.output, members);
}

}  // namespace

int RunBuildCommand(const std::vector<std::string>& args) {
  PrepareSignals();
  BuildOptions options;
  if (!ParseBuildOptions(args, &options)) return EXIT_DONE;
  std::vector<uint8_t> trailer;
  if (options.writeTrailer) {
    trailer = BuildTrailer(options.texts);
    if (MarkTextsAsUtf8(options.texts)) options.envelope.flags |= SFX_FLAG_UTF8_TEXTS;
  }
  StubImage stub = LoadStubImage(options.stub);
  if (options.versionGiven) SetVersionFields(&stub, options.version);
  if (options.envelope.flags & SFX_FLAG_CRC_FROM_SECTIONS) SectionTableOffset(stub.bytes);
  std::vector<MemberSource> members;
  if (options.zip.empty()) members = CheckedMembers(options);

  // With --zip the password only checks the copied members; the header's
  // password flag then follows the members (BuildEnvelope).
  ZipWriterSettings writer{options.level, PasswordOf(options), options.threads};
  if (!writer.password.empty() && options.zip.empty()) options.envelope.flags |= SFX_FLAG_PASSWORD;
  // The output's place is found once, as the kernel follows links for
  // this user, and everything after goes there.
  OutputPlace place{};
  bool single = options.volumeSize == 0 && options.output != STANDARD_OUTPUT_PATH;
  if (single) place = ResolveOutputPlace(options.output);
  if (options.output != STANDARD_OUTPUT_PATH) CheckReplacedFiles(options, single ? &place : nullptr, stub, members);
  if (!options.passwordFile.empty() && options.zip.empty()) WarnOfWeakEncryption();
  StartProgress(InputBytes(members), ProgressWanted(options.quiet));
  if (options.volumeSize != 0) {
    BuildVolumeSet(options, stub, trailer, members, writer);
  } else {
    BuildSingleFile(options, single ? &place : nullptr, stub, trailer, members, writer);
  }
  return EXIT_DONE;
}
