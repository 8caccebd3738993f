// The scratch folder of the file-level fuzz targets: each input is written
// as a self-extracting file into a fresh folder (in memory-backed storage
// where there is some) beside an empty target folder, and the folder is
// removed when the process ends.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct FuzzScratch {
  std::string root;     // the folder of one fuzz process
  std::string file;     // root/in.exe: the input
  std::string target;   // root/out: where runs unpack
};

// Made on the first call; the same folder afterwards.
const FuzzScratch& Scratch();
// Writes the input as the file and empties the target folder.
void PlaceInput(const uint8_t* data, size_t size);
// Stops the process when anything lies in root besides the file and the
// target folder's tree.
void RequireNothingOutsideTarget();
