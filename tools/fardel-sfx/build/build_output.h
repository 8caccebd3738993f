// The output files the builder writes: written in order, and their
// beginning rewritten once the header can be filled in. Each is made as
// the build's temporary (temporary_output.h) or inside its temporary
// folder. Failures are refused with EXIT_UNREADABLE.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/fardel-sfx/shared/file_io.h"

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
