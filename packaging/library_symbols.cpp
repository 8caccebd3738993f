// A program that links, as needed libraries, every function the tool
// loads from the compression libraries at run time. The tool's executable
// names none of them, so the shared-library scan of the package
// (packaging/depends.cmake) reads this program beside it: its needed
// libraries and the versions of the symbols it binds give the Depends
// entries the tool would have had if it linked them. Built, never
// installed; running it prints how many functions it stands for.
#include <cstdio>

#include "tools/fardel-sfx/build/compression_library.h"

// External, so that the compiler keeps the array and its references
// even where it can tell each address is not null.
#define FARDEL_COMPRESSION_ADDRESS(soname, name) reinterpret_cast<const void*>(&name),
extern const void* const LinkedFunctions[];
const void* const LinkedFunctions[] = {FARDEL_COMPRESSION_FUNCTIONS(FARDEL_COMPRESSION_ADDRESS)};
#undef FARDEL_COMPRESSION_ADDRESS

int main() {
  int linked = 0;
  for (const void* function : LinkedFunctions) linked += function != nullptr;
  std::printf("%d functions of the compression libraries linked\n", linked);
  return 0;
}
