// Reading inputs whole, with refusal on failure.
#include "tools/fardel-sfx/shared/file_io.h"

#include <cerrno>
#include <cstdlib>

#include "tools/fardel-sfx/shared/refuse.h"

namespace {

constexpr size_t COPY_BLOCK_SIZE = 1 << 16;

}  // namespace

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  uint8_t block[COPY_BLOCK_SIZE];
  size_t got;
  while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
    bytes->insert(bytes->end(), block, block + got);
  }
  bool readable = !std::ferror(file);
  int reason = errno;
  std::fclose(file);
  errno = reason;
  return readable;
}

std::vector<uint8_t> ReadInputFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) RefuseSystemError(EXIT_UNREADABLE, path);
  return bytes;
}
