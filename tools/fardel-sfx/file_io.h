// Whole-file reads and the output file the builder writes.
//
// Inputs are read whole (the deflate compressor works on whole buffers);
// the output is written in order and its beginning rewritten once the
// header can be filled in. Failures are refused with EXIT_UNREADABLE.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

// Reads the file at path into bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes);

// Same, refusing with "cannot read <what> <path>" on failure.
std::vector<uint8_t> ReadInputFile(const std::string& path, const char* what);

struct BuildOutput {
  std::string path;
  std::FILE* file;
  uint64_t position;   // bytes written so far
};

// Creates the file and registers it for removal on refusal.
BuildOutput CreateOutputFile(const std::string& path);
void WriteOutput(BuildOutput& output, const uint8_t* bytes, size_t size);
inline void WriteOutput(BuildOutput& output, const std::vector<uint8_t>& bytes) {
  WriteOutput(output, bytes.data(), bytes.size());
}
// Writes bytes again over the file's beginning; position is unchanged.
void RewriteOutputStart(BuildOutput& output, const std::vector<uint8_t>& bytes);
// Closes the file; it stays registered for removal on refusal.
void CloseOutputFile(BuildOutput& output);
// Closes the file; from here on no output is removed on refusal.
void FinishOutputFile(BuildOutput& output);
