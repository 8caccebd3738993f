// Whole-file reads and the output files the builder writes.
//
// Small inputs (the stub, a --zip archive) are read whole; member data is
// read by member_data.h, a password file by password_input.h. The output
// is written in order and its beginning rewritten once the header can be
// filled in.
// Failures are refused with EXIT_UNREADABLE.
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

// The folder part of path: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);

struct BuildOutput {
  std::string path;    // as messages name it: where the file ends up once the build is done
  std::FILE* file;
  uint64_t position;   // bytes written so far
  std::string place;   // where the bytes are written until then
  bool toStandardOutput;   // place is copied to standard output when finished
};

struct OutputPlace;

// Creates the build's temporary file in the folder of place, to be moved
// there by MoveTemporaryFileInto once it is complete (temporary_output.h),
// with the mode and owner of the file it replaces. For a null place
// (STANDARD_OUTPUT_PATH) it is made in the folder of temporary files and
// copied to standard output at the end (CopyToStandardOutput).
BuildOutput CreateTemporaryOutput(const OutputPlace* place, const std::string& shownAs);
// Creates a file at place, inside the build's temporary folder.
BuildOutput CreateOutputFile(const std::string& place, const std::string& shownAs);
void WriteOutput(BuildOutput& output, const uint8_t* bytes, size_t size);
inline void WriteOutput(BuildOutput& output, const std::vector<uint8_t>& bytes) {
  WriteOutput(output, bytes.data(), bytes.size());
}
// Writes bytes again over the file's beginning; position is unchanged.
void RewriteOutputStart(BuildOutput& output, const std::vector<uint8_t>& bytes);
// Flushes the file to disk (fsync) before it is moved into place.
void SyncOutputFile(BuildOutput& output);
// Writes out what is buffered and closes the file.
void CloseOutputFile(BuildOutput& output);
// Copies the finished, closed temporary file to standard output.
void CopyToStandardOutput(const BuildOutput& output);
