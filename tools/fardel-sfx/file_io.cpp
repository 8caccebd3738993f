// Reading inputs and writing the output file, with refusal on failure.
#include "tools/fardel-sfx/file_io.h"

#include <cerrno>

#include "tools/fardel-sfx/refuse.h"

namespace {

// Reads inputs whole and writes the output through a BuildOutput, refusing on failure except in
// ReadWholeFile, which returns false. An output is created, written in order, has its start
// rewritten, and is then finished. Standard output takes the same path through a temporary file,
// copied out at the end.
constexpr size_t COPY_BLOCK_SIZE = 1 << 16;

// Nothing is registered for removal here, as a tmpfile has no path of ours and goes away when
// closed.
BuildOutput CreateStandardOutput() {
  std::FILE* file = std::tmpfile();
  if (!file) RefuseSystemError(EXIT_UNREADABLE, "temporary file");
  return BuildOutput{STANDARD_OUTPUT_NAME, file, 0, true};
}

void CopyToStandardOutput(BuildOutput& output) {
  if (std::fseek(output.file, 0, SEEK_SET) != 0) RefuseSystemError(EXIT_UNREADABLE, output.path);
  uint8_t block[COPY_BLOCK_SIZE];
  size_t got;
  while ((got = std::fread(block, 1, sizeof(block), output.file)) > 0) {
    if (std::fwrite(block, 1, got, stdout) != got) RefuseSystemError(EXIT_UNREADABLE, output.path);
  }
  // fread returns 0 both at the end and on an error, so the two are told apart here; the flush
  // brings out write errors still held in the buffer.
  if (std::ferror(output.file) || std::fflush(stdout) != 0) RefuseSystemError(EXIT_UNREADABLE, output.path);
}

}  // namespace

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
  // fclose may change errno, which ReadInputFile's refusal still needs for the reason.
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

BuildOutput CreateOutputFile(const std::string& path) {
  if (path == STANDARD_OUTPUT_PATH) return CreateStandardOutput();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) RefuseSystemError(EXIT_UNREADABLE, path);
  // Registered only once the open succeeded, so a file that could not be opened is not removed.
  RemoveOnRefuse(path);
  return BuildOutput{path, file, 0, false};
}

void WriteOutput(BuildOutput& output, const uint8_t* bytes, size_t size) {
  if (size != 0 && std::fwrite(bytes, 1, size, output.file) != size) RefuseSystemError(EXIT_UNREADABLE, output.path);
  output.position += size;
}

void RewriteOutputStart(BuildOutput& output, const std::vector<uint8_t>& bytes) {
  // The last seek returns to the end, so that later writes append again.
  bool written = std::fseek(output.file, 0, SEEK_SET) == 0 &&
                 std::fwrite(bytes.data(), 1, bytes.size(), output.file) == bytes.size() &&
                 std::fseek(output.file, 0, SEEK_END) == 0;
  if (!written) RefuseSystemError(EXIT_UNREADABLE, output.path);
}

void CloseOutputFile(BuildOutput& output) {
  bool closed = std::fclose(output.file) == 0;
  // The stream is gone even when fclose fails, so the pointer is dropped before refusing.
  output.file = nullptr;
  if (!closed) RefuseSystemError(EXIT_UNREADABLE, output.path);
}

void FinishOutputFile(BuildOutput& output) {
  if (output.toStandardOutput) CopyToStandardOutput(output);
  CloseOutputFile(output);
  // Comes after the close, so that a failed close still removes the file.
  RemoveOnRefuse("");
}
