// The fuzz targets' scratch folder (see fuzz_scratch.h).
#include "fuzz/fuzz_scratch.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/malformed_tree.h"

namespace {

const char InputName[] = "in.exe";
const char TargetName[] = "out";

// Null until the first Scratch call; RemoveScratch still needs it at exit, so it is never deleted.
FuzzScratch* Made = nullptr;

// Runs through atexit, which abort skips: after a failed check the folder and its input stay on
// disk.
void RemoveScratch() {
  std::error_code ignored;
  if (Made != nullptr) std::filesystem::remove_all(Made->root, ignored);
}

}  // namespace

const FuzzScratch& Scratch() {
  if (Made != nullptr) return *Made;
  // mkdtemp writes the final name over the X's, so both patterns are writable arrays, and the
  // second is untouched if the first attempt fails.
  char pattern[] = "/dev/shm/fardel-fuzz-XXXXXX";
  char fallback[] = "/tmp/fardel-fuzz-XXXXXX";
  const char* root = mkdtemp(pattern);
  if (root == nullptr) root = mkdtemp(fallback);
  if (root == nullptr) abort();
  Made = new FuzzScratch{root, std::string(root) + "/" + InputName, std::string(root) + "/" + TargetName};
  atexit(RemoveScratch);
  return *Made;
}

void PlaceInput(const uint8_t* data, size_t size) {
  const FuzzScratch& scratch = Scratch();
  std::ofstream out(scratch.file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the bytes before a run opens the file.
  out.close();
  EmptyFolder(scratch.target);
}

// The first stray entry ends the process, so at most one is printed.
void RequireNothingOutsideTarget() {
  const FuzzScratch& scratch = Scratch();
  for (const std::string& entry : EntriesOutside(scratch.root, InputName, TargetName)) {
    fprintf(stderr, "written outside the target folder: %s\n", entry.c_str());
    abort();
  }
}
