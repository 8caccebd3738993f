// The build summary on standard output (see build_summary.h).
#include "tools/fardel-sfx/build_summary.h"

#include <cstdio>

namespace {

void PrintParts(const StubImage& stub, size_t trailerSize, const ZipLayout& layout) {
  std::printf("  stub     %zu bytes (%s)\n", stub.bytes.size(), stub.path.c_str());
  std::printf("  trailer  %zu bytes\n", trailerSize);
  std::printf("  members  %u (%u folders), %llu bytes, packed to %llu\n", layout.members, layout.folders,
              (unsigned long long)layout.unpackedBytes, (unsigned long long)layout.packedBytes);
}

}  // namespace

void PrintBuildSummary(const std::string& output, const StubImage& stub, size_t trailerSize, const ZipLayout& layout,
                       uint64_t fileSize) {
  std::printf("fardel-sfx: wrote %s\n", output.c_str());
  PrintParts(stub, trailerSize, layout);
  std::printf("  total    %llu bytes\n", (unsigned long long)fileSize);
}

void PrintSetSummary(const VolumeSet& set, const StubImage& stub, size_t trailerSize, const ZipLayout& layout) {
  std::printf("fardel-sfx: wrote %zu disks of %llu bytes into %s\n", set.disks.size(),
              (unsigned long long)set.settings.capacity, set.settings.folder.c_str());
  PrintParts(stub, trailerSize, layout);
  for (size_t disk = 0; disk < set.disks.size(); ++disk) {
    std::printf("  %s  label \"%s\":", DiskFolder(set.settings, uint32_t(disk + 1)).c_str(),
                DiskLabel(uint32_t(disk + 1)).c_str());
    const char* separator = " ";
    for (const VolumeFile& file : set.disks[disk]) {
      std::printf("%s%s %llu bytes", separator, file.name.c_str(), (unsigned long long)file.size);
      separator = ", ";
    }
    std::printf("\n");
  }
}
