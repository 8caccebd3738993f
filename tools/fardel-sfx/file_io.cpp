// Reading inputs and writing the output files, with refusal on failure.
#include "tools/fardel-sfx/file_io.h"

#include <unistd.h>

#include "tools/fardel-sfx/refuse.h"
#include "tools/fardel-sfx/temporary_output.h"

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  uint8_t block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
    bytes->insert(bytes->end(), block, block + got);
  }
  bool readable = !std::ferror(file);
  std::fclose(file);
  return readable;
}

std::vector<uint8_t> ReadInputFile(const std::string& path, const char* what) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) Refuse(EXIT_UNREADABLE, std::string("cannot read ") + what + " " + path);
  return bytes;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

BuildOutput CreateTemporaryOutput(const std::string& target, const std::string& shownAs) {
  std::string place;
  std::FILE* file = CreateTemporaryFile(FolderOf(target), OutputFileMode(target), shownAs, &place);
  return BuildOutput{shownAs, file, 0, place};
}

BuildOutput CreateOutputFile(const std::string& place, const std::string& shownAs) {
  std::FILE* file = std::fopen(place.c_str(), "wb");
  if (!file) Refuse(EXIT_UNREADABLE, "cannot create " + shownAs);
  return BuildOutput{shownAs, file, 0, place};
}

void WriteOutput(BuildOutput& output, const uint8_t* bytes, size_t size) {
  if (size != 0 && std::fwrite(bytes, 1, size, output.file) != size) {
    Refuse(EXIT_UNREADABLE, "cannot write " + output.path);
  }
  output.position += size;
}

void RewriteOutputStart(BuildOutput& output, const std::vector<uint8_t>& bytes) {
  bool written = std::fseek(output.file, 0, SEEK_SET) == 0 &&
                 std::fwrite(bytes.data(), 1, bytes.size(), output.file) == bytes.size() &&
                 std::fseek(output.file, 0, SEEK_END) == 0;
  if (!written) Refuse(EXIT_UNREADABLE, "cannot write " + output.path);
}

void SyncOutputFile(BuildOutput& output) {
  if (std::fflush(output.file) != 0 || fsync(fileno(output.file)) != 0) {
    Refuse(EXIT_UNREADABLE, "cannot write " + output.path);
  }
}

void CloseOutputFile(BuildOutput& output) {
  bool closed = std::fclose(output.file) == 0;
  output.file = nullptr;
  if (!closed) Refuse(EXIT_UNREADABLE, "cannot write " + output.path);
}
