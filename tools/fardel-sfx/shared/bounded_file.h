// Reading an untrusted file at given offsets. Every read names its offset
// and size and fails, rather than reading short, when the file does not
// hold all of those bytes; nothing past the file's size is read.
//
// Small reads are served from a window of BOUNDED_READ_WINDOW bytes that a
// read outside it moves to its offset, so that a walk of many small
// records costs one seek and one read per window rather than per record.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

// A few dozen windows for an archive of a few megabytes, and less memory
// than an unpacking run holds, so that a walk before the run does not
// raise the tool's peak.
constexpr size_t BOUNDED_READ_WINDOW = 32 * 1024;

struct BoundedFile {
  std::string path;
  std::FILE* file;
  uint64_t size;
  mutable std::vector<uint8_t> window = {};   // the file's bytes from windowStart on
  mutable uint64_t windowStart = 0;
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

// A second view of an open file with a window of its own, for reading two
// places of it in turn without moving one window back and forth. Every
// read sets the file's position itself, so the views share the file. It
// is never closed: closing the file ends it.
BoundedFile SecondWindow(const BoundedFile& file);
