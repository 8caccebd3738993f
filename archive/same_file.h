// When two member paths are one file on Windows. Windows drops the dots
// and blanks at the end of each component of a path, passes over "."
// components, and compares names without regard to case by each
// character's simple upper-case form (no normalisation, no folding of one
// character into two). Two paths are the same file when their keys here
// are equal; the unpacking run refuses a member whose key it has already
// written a file under (written_files.h), the builder and the inspector
// name such pairs before the archive ever reaches Windows.
#pragma once

#include <stdint.h>

// A key's capacity: upper-casing may lengthen a UTF-8 text, by at most
// half (a two-byte character whose upper case takes three).
constexpr uint32_t SameFileKeyCapacity(uint32_t pathCapacity) { return pathCapacity + pathCapacity / 2; }

// The key of a UTF-8 path (separators "\" or "/"): its components as
// Windows takes them, joined by "\", upper-cased. Empty components and
// those that are only dots and blanks are passed over.
void SameFileKey(const char* path, char* key, uint32_t capacity);
