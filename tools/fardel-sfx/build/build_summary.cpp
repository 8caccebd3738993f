// The build summary (see build_summary.h). It goes to standard output,
// or to standard error when the built file itself goes to standard output.
// Paths and member names are shown as PrintableText shows them.
#include "tools/fardel-sfx/build/build_summary.h"

#include <cstdio>

#include "tools/fardel-sfx/shared/counted_text.h"
#include "tools/fardel-sfx/shared/file_io.h"
#include "tools/fardel-sfx/shared/printable_text.h"

namespace {

std::FILE* SummaryStream(const std::string& output) { return output == STANDARD_OUTPUT_PATH ? stderr : stdout; }

// ", which would not run as is" after what was written, for a file made
// with a test-only switch; nothing for one that passes.
std::string VerdictNote(StartupVerdict verdict) {
  return verdict == StartupVerdict::Passes ? "" : std::string(", which ") + StartupVerdictText(verdict);
}

void PrintParts(std::FILE* stream, const StubImage& stub, size_t trailerSize, const ZipLayout& layout) {
  std::fprintf(stream, "  stub     %zu bytes (%s)\n", stub.bytes.size(), PrintableText(stub.path).c_str());
  std::fprintf(stream, "  trailer  %zu bytes\n", trailerSize);
  std::fprintf(stream, "  members  %u (%s), %s, packed to %llu\n", layout.members,
               CountedText(layout.folders, "folder", "folders").c_str(),
               CountedText(layout.unpackedBytes, "byte", "bytes").c_str(), (unsigned long long)layout.packedBytes);
}

}  // namespace

std::string ShownOutput(const std::string& output) {
  return output == STANDARD_OUTPUT_PATH ? STANDARD_OUTPUT_NAME : PrintableText(output);
}

void PrintBuildSummary(const std::string& output, const StubImage& stub, size_t trailerSize, const ZipLayout& layout,
                       uint64_t fileSize, StartupVerdict verdict) {
  std::FILE* stream = SummaryStream(output);
  std::fprintf(stream, "fardel-sfx: wrote %s%s\n", ShownOutput(output).c_str(), VerdictNote(verdict).c_str());
  PrintParts(stream, stub, trailerSize, layout);
  std::fprintf(stream, "  total    %llu bytes\n", (unsigned long long)fileSize);
}

void PrintSetSummary(const VolumeSet& set, const StubImage& stub, size_t trailerSize, const ZipLayout& layout,
                     StartupVerdict verdict) {
  std::printf("fardel-sfx: wrote %s of %s into %s%s\n", CountedText(set.disks.size(), "disk", "disks").c_str(),
              CountedText(set.settings.capacity, "byte", "bytes").c_str(), PrintableText(set.settings.folder).c_str(),
              VerdictNote(verdict).c_str());
  PrintParts(stdout, stub, trailerSize, layout);
  for (size_t disk = 0; disk < set.disks.size(); ++disk) {
    std::printf("  %s  label \"%s\":", PrintableText(DiskFolder(set.settings, uint32_t(disk + 1))).c_str(),
                DiskLabel(uint32_t(disk + 1)).c_str());
    const char* separator = " ";
    for (const VolumeFile& file : set.disks[disk]) {
      std::printf("%s%s %s", separator, PrintableText(file.name).c_str(), CountedText(file.size, "byte", "bytes").c_str());
      separator = ", ";
    }
    std::printf("\n");
  }
}

void PrintPackedMembers(const std::string& output, const std::vector<MemberSource>& members) {
  std::FILE* stream = SummaryStream(output);
  for (const MemberSource& member : members) {
    if (member.directory) {
      std::fprintf(stream, "  member   %s\n", PrintableText(member.name).c_str());
    } else {
      std::fprintf(stream, "  member   %s (%s)\n", PrintableText(member.name).c_str(),
                   CountedText(member.size, "byte", "bytes").c_str());
    }
  }
}
