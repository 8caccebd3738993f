// Writing the build's output files, with refusal on failure.
#include "tools/fardel-sfx/build/build_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/temporary_output.h"

namespace {

constexpr size_t COPY_BLOCK_SIZE = 1 << 16;

}  // namespace

// A file for standard output is built in the folder of temporary files,
// private to the user (its start is rewritten at the end, which a pipe
// cannot take), and copied out once it is complete.
BuildOutput CreateTemporaryOutput(const OutputPlace* place, const std::string& shownAs) {
  bool toStandardOutput = place == nullptr;
  OutputPlace temporaryFiles;
  if (toStandardOutput) temporaryFiles = TemporaryFilesPlace();
  const OutputPlace& where = toStandardOutput ? temporaryFiles : *place;
  mode_t permissions = where.exists ? where.info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO) : NewFileMode();
  mode_t mode = toStandardOutput ? S_IRUSR | S_IWUSR : permissions;
  std::string shown = toStandardOutput ? STANDARD_OUTPUT_NAME : shownAs;
  std::string readPath;
  std::FILE* file = CreateTemporaryFile(where, mode, shown, &readPath);
  return BuildOutput{shown, file, 0, readPath, toStandardOutput};
}

BuildOutput CreateOutputFile(const std::string& place, const std::string& shownAs) {
  std::FILE* file = std::fopen(place.c_str(), "wb");
  if (!file) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  return BuildOutput{shownAs, file, 0, place, false};
}

void WriteOutput(BuildOutput& output, const uint8_t* bytes, size_t size) {
  if (size != 0 && std::fwrite(bytes, 1, size, output.file) != size) RefuseSystemError(EXIT_UNREADABLE, output.path);
  output.position += size;
}

void RewriteOutputStart(BuildOutput& output, const std::vector<uint8_t>& bytes) {
  bool written = std::fseek(output.file, 0, SEEK_SET) == 0 &&
                 std::fwrite(bytes.data(), 1, bytes.size(), output.file) == bytes.size() &&
                 std::fseek(output.file, 0, SEEK_END) == 0;
  if (!written) RefuseSystemError(EXIT_UNREADABLE, output.path);
}

void SyncOutputFile(BuildOutput& output) {
  if (std::fflush(output.file) != 0 || fsync(fileno(output.file)) != 0) {
    RefuseSystemError(EXIT_UNREADABLE, output.path);
  }
}

void CloseOutputFile(BuildOutput& output) {
  bool closed = std::fclose(output.file) == 0;
  output.file = nullptr;
  if (!closed) RefuseSystemError(EXIT_UNREADABLE, output.path);
}
void CopyToStandardOutput(const BuildOutput& output) {
  std::FILE* file = std::fopen(output.place.c_str(), "rb");
  if (!file) RefuseSystemError(EXIT_UNREADABLE, output.path);
  uint8_t block[COPY_BLOCK_SIZE];
  size_t got;
  while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
    if (std::fwrite(block, 1, got, stdout) != got) RefuseSystemError(EXIT_UNREADABLE, output.path);
  }
  bool read = !std::ferror(file);
  std::fclose(file);
  if (!read || std::fflush(stdout) != 0) RefuseSystemError(EXIT_UNREADABLE, output.path);
}
