// Reading an untrusted file at given offsets. Every read names its offset
// and size and fails, rather than reading short, when the file does not
// hold all of those bytes; nothing is read beyond what a caller asks for.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <string>

struct BoundedFile {
  std::string path;
  std::FILE* file;
  uint64_t size;
};

// Opens path for reading; false, with errno telling why (0 for a file
// that is neither regular nor a folder), when it cannot be opened or
// measured or is not a regular file.
bool OpenBoundedFile(const std::string& path, BoundedFile* file);
void CloseBoundedFile(BoundedFile& file);

// True when [offset, offset + count) lies in the file.
bool HoldsRange(const BoundedFile& file, uint64_t offset, uint64_t count);

// Reads count bytes at offset into bytes; false when they are not all
// there or the read fails.
bool ReadAt(const BoundedFile& file, uint64_t offset, void* bytes, size_t count);
