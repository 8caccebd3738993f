// Bounded reads of untrusted files (see bounded_file.h).
#include "tools/fardel-sfx/shared/bounded_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool OpenBoundedFile(const std::string& path, BoundedFile* file) {
  *file = BoundedFile{path, std::fopen(path.c_str(), "rb"), 0};
  if (file->file == nullptr) return false;
  // errno as a refusal reports it: the failed call's, the system's word
  // for a folder, or none for another kind of file.
  struct stat info;
  int reason = 0;
  if (::fstat(fileno(file->file), &info) != 0) {
    reason = errno;
  } else if (!S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? EISDIR : 0;
  } else {
    file->size = uint64_t(info.st_size);
    return true;
  }
  CloseBoundedFile(*file);
  errno = reason;
  return false;
}

void CloseBoundedFile(BoundedFile& file) {
  if (file.file != nullptr) std::fclose(file.file);
  file.file = nullptr;
}

bool HoldsRange(const BoundedFile& file, uint64_t offset, uint64_t count) {
  return offset <= file.size && count <= file.size - offset;
}

namespace {

bool ReadThrough(const BoundedFile& file, uint64_t offset, void* bytes, size_t count) {
  return ::fseeko(file.file, off_t(offset), SEEK_SET) == 0 && std::fread(bytes, 1, count, file.file) == count;
}

bool InWindow(const BoundedFile& file, uint64_t offset, size_t count) {
  return offset >= file.windowStart && offset - file.windowStart <= file.window.size() &&
         count <= file.window.size() - (offset - file.windowStart);
}

}  // namespace

bool ReadAt(const BoundedFile& file, uint64_t offset, void* bytes, size_t count) {
  if (!HoldsRange(file, offset, count)) return false;
  if (count == 0) return true;
  if (count > BOUNDED_READ_WINDOW) return ReadThrough(file, offset, bytes, count);
  if (!InWindow(file, offset, count)) {
    file.window.resize(size_t(std::min<uint64_t>(BOUNDED_READ_WINDOW, file.size - offset)));
    file.windowStart = offset;
    if (!ReadThrough(file, offset, file.window.data(), file.window.size())) {
      file.window.clear();
      return false;
    }
  }
  std::memcpy(bytes, file.window.data() + (offset - file.windowStart), count);
  return true;
}

BoundedFile SecondWindow(const BoundedFile& file) { return BoundedFile{file.path, file.file, file.size}; }
