// The build command. Everything that can be checked before writing is
// checked first (options, trailer texts, stub, member names); the output
// is then written in one pass: the stub image and the trailer as
// placeholders, the ZIP data, and finally the envelope again with the
// header filled in and its CRC-32, which covers figures known only once
// the ZIP data is out.
#include "tools/fardel-sfx/build_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "tools/fardel-sfx/build_options.h"
#include "tools/fardel-sfx/build_progress.h"
#include "tools/fardel-sfx/build_summary.h"
#include "tools/fardel-sfx/envelope_writer.h"
#include "tools/fardel-sfx/file_io.h"
#include "tools/fardel-sfx/member_names.h"
#include "tools/fardel-sfx/member_scan.h"
#include "tools/fardel-sfx/password_input.h"
#include "tools/fardel-sfx/refuse.h"
#include "tools/fardel-sfx/stub_image.h"
#include "tools/fardel-sfx/trailer_writer.h"
#include "tools/fardel-sfx/volume_set.h"
#include "tools/fardel-sfx/zip_copier.h"
#include "tools/fardel-sfx/zip_writer.h"

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// An earlier output inside a packed folder is left out: it is about to be
// overwritten.
void LeaveOutOutput(std::vector<MemberSource>& members, const std::string& output) {
  struct stat outputInfo;
  if (::stat(output.c_str(), &outputInfo) != 0) return;
  members.erase(std::remove_if(members.begin(), members.end(),
                               [&](const MemberSource& member) {
                                 struct stat info;
                                 return !member.directory && ::stat(member.path.c_str(), &info) == 0 &&
                                        SameFile(info, outputInfo);
                               }),
                members.end());
}

// The volume files are named after OUT.exe without its extension; the
// disk folders go beside it.
VolumeSetSettings VolumeSettingsOf(const BuildOptions& options) {
  size_t slash = options.output.rfind('/');
  std::string folder = slash == std::string::npos ? "." : options.output.substr(0, slash);
  std::string name = slash == std::string::npos ? options.output : options.output.substr(slash + 1);
  if (name.empty()) Refuse(EXIT_USAGE, "with --volumes, -o names the self-extractor file, not a folder");
  std::string stem = name.substr(0, name.rfind('.'));
  return VolumeSetSettings{folder, stem, options.volumeSize, (options.envelope.flags & SFX_FLAG_EXE_VOLUMES) != 0};
}

std::vector<MemberSource> CheckedMembers(const BuildOptions& options) {
  std::vector<MemberSource> members = CollectMembers(options.inputs, options.excludes);
  LeaveOutOutput(members, options.output);
  if (options.volumeSize != 0) LeaveOutEarlierSet(members, VolumeSettingsOf(options));
  std::set<std::string> seen;
  for (const MemberSource& member : members) {
    CheckMemberName(member.name);
    CheckUniqueName(member.name, seen);
  }
  return members;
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

void BuildSingleFile(const BuildOptions& options, const StubImage& stub, const std::vector<uint8_t>& trailer,
                     const std::vector<MemberSource>& members, const ZipWriterSettings& writer) {
  BuildOutput output = CreateOutputFile(options.output);
  WriteOutput(output, stub.bytes);
  WriteOutput(output, trailer);
  ZipTarget target = SingleFileTarget(output);
  ZipLayout layout = options.zip.empty() ? WriteZipFromMembers(target, members, writer)
                                         : CopyZipArchive(output, options.zip);
  RewriteOutputStart(output, BuildEnvelope(stub, trailer, options.envelope, layout));
  uint64_t fileSize = output.position;
  FinishOutputFile(output);
  EndProgress();
  if (!options.quiet) PrintBuildSummary(options.output, stub, trailer.size(), layout, fileSize);
  if (options.verbose) PrintPackedMembers(options.output, members);
}

void BuildVolumeSet(const BuildOptions& options, const StubImage& stub, const std::vector<uint8_t>& trailer,
                    const std::vector<MemberSource>& members, const ZipWriterSettings& writer) {
  VolumeSet set{VolumeSettingsOf(options), {}, {}};
  std::vector<uint8_t> placeholder(stub.bytes);
  placeholder.insert(placeholder.end(), trailer.begin(), trailer.end());
  ZipTarget target = StartVolumeSet(set, placeholder);
  ZipLayout layout = WriteZipFromMembers(target, members, writer);
  FinishVolumeSet(target, BuildEnvelope(stub, trailer, options.envelope, layout));
  EndProgress();
  if (!options.quiet) PrintSetSummary(set, stub, trailer.size(), layout);
  if (options.verbose) PrintPackedMembers(options.output, members);
}

}  // namespace

int RunBuildCommand(const std::vector<std::string>& args) {
  BuildOptions options;
  if (!ParseBuildOptions(args, &options)) return EXIT_DONE;
  std::vector<uint8_t> trailer;
  if (options.writeTrailer) trailer = BuildTrailer(options.texts);
  StubImage stub = LoadStubImage(options.stub);
  if (options.envelope.flags & SFX_FLAG_CRC_FROM_SECTIONS) SectionTableOffset(stub.bytes);
  std::vector<MemberSource> members;
  if (options.zip.empty()) members = CheckedMembers(options);

  ZipWriterSettings writer{options.level, PasswordOf(options)};
  if (!writer.password.empty()) options.envelope.flags |= SFX_FLAG_PASSWORD;
  StartProgress(InputBytes(members), ProgressWanted(options.quiet));
  if (options.volumeSize != 0) {
    BuildVolumeSet(options, stub, trailer, members, writer);
  } else {
    BuildSingleFile(options, stub, trailer, members, writer);
  }
  return EXIT_DONE;
}
