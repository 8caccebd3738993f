// The build command. Everything that can be checked before writing is
// checked first (options, trailer texts, stub, member names); the output
// is then written in one pass: the stub image and the trailer as
// placeholders, the ZIP data, and finally the envelope again with the
// header filled in and its CRC-32, which covers figures known only once
// the ZIP data is out.
#include "tools/fardel-sfx/build_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "tools/fardel-sfx/build_options.h"
#include "tools/fardel-sfx/envelope_writer.h"
#include "tools/fardel-sfx/file_io.h"
#include "tools/fardel-sfx/member_names.h"
#include "tools/fardel-sfx/member_scan.h"
#include "tools/fardel-sfx/refuse.h"
#include "tools/fardel-sfx/stub_image.h"
#include "tools/fardel-sfx/trailer_writer.h"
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

std::vector<MemberSource> CheckedMembers(const std::vector<std::string>& inputs, const std::string& output) {
  std::vector<MemberSource> members = CollectMembers(inputs);
  LeaveOutOutput(members, output);
  std::set<std::string> seen;
  for (const MemberSource& member : members) {
    CheckMemberName(member.name);
    CheckUniqueName(member.name, seen);
  }
  return members;
}

void PrintSummary(const BuildOptions& options, const StubImage& stub, size_t trailerSize,
                  const ZipLayout& layout, uint64_t fileSize) {
  std::printf("fardel-sfx: wrote %s\n", options.output.c_str());
  std::printf("  stub     %zu bytes (%s)\n", stub.bytes.size(), stub.path.c_str());
  std::printf("  trailer  %zu bytes\n", trailerSize);
  std::printf("  members  %u (%u folders), %llu bytes, packed to %llu\n", layout.members, layout.folders,
              (unsigned long long)layout.unpackedBytes, (unsigned long long)layout.packedBytes);
  std::printf("  total    %llu bytes\n", (unsigned long long)fileSize);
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
  if (options.zip.empty()) members = CheckedMembers(options.inputs, options.output);

  BuildOutput output = CreateOutputFile(options.output);
  WriteOutput(output, stub.bytes);
  WriteOutput(output, trailer);
  ZipLayout layout = options.zip.empty() ? WriteZipFromMembers(output, members, options.level)
                                         : CopyZipArchive(output, options.zip);
  RewriteOutputStart(output, BuildEnvelope(stub, trailer, options.envelope, layout));
  uint64_t fileSize = output.position;
  FinishOutputFile(output);
  if (!options.quiet) PrintSummary(options, stub, trailer.size(), layout, fileSize);
  return EXIT_DONE;
}
