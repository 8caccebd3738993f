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

// Same, refusing with "<path>: <the system's reason>" on failure.
std::vector<uint8_t> ReadInputFile(const std::string& path);

// The output path "-": the built file goes to standard output.
constexpr const char STANDARD_OUTPUT_PATH[] = "-";
// How messages name it.
constexpr const char STANDARD_OUTPUT_NAME[] = "standard output";

struct BuildOutput {
  std::string path;    // as messages name it
  std::FILE* file;
  uint64_t position;   // bytes written so far
  bool toStandardOutput;   // file is a temporary file, copied to standard output when finished
};

// Creates the file and registers it for removal on refusal. For
// STANDARD_OUTPUT_PATH the file is an unnamed temporary file (the start
// is rewritten at the end, which a pipe cannot take).
BuildOutput CreateOutputFile(const std::string& path);
void WriteOutput(BuildOutput& output, const uint8_t* bytes, size_t size);
inline void WriteOutput(BuildOutput& output, const std::vector<uint8_t>& bytes) {
  WriteOutput(output, bytes.data(), bytes.size());
}
// Writes bytes again over the file's beginning; position is unchanged.
void RewriteOutputStart(BuildOutput& output, const std::vector<uint8_t>& bytes);
// Closes the file; it stays registered for removal on refusal.
void CloseOutputFile(BuildOutput& output);
// Closes the file (copying it to standard output first for
// STANDARD_OUTPUT_PATH); from here on no output is removed on refusal.
void FinishOutputFile(BuildOutput& output);
