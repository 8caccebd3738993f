// Loading the compression libraries on first use (see compression_library.h).
// Each library is opened with every symbol bound at once, so that a
// broken one fails here, in the build's first step that needs it, and
// not in the middle of writing.
#include "tools/fardel-sfx/build/compression_library.h"

#include <dlfcn.h>

#include <string>

#include "tools/fardel-sfx/shared/refuse.h"

namespace {

[[noreturn]] void RefuseLibrary(const char* soname) {
  const char* reason = dlerror();
  RefuseFile(EXIT_UNREADABLE, soname, std::string("cannot be loaded: ") + (reason != nullptr ? reason : "unknown reason"));
}

// The address of name in the library soname; opening a library that is
// already open gives the same handle, so each opens once.
void* Lookup(const char* soname, const char* name) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) RefuseLibrary(soname);
  void* address = dlsym(library, name);
  if (address == nullptr) RefuseLibrary(soname);
  return address;
}

CompressionFunctions Load() {
  CompressionFunctions functions;
#define FARDEL_COMPRESSION_LOOKUP(soname, name) \
  functions.name = reinterpret_cast<decltype(functions.name)>(Lookup(soname, #name));
  FARDEL_COMPRESSION_FUNCTIONS(FARDEL_COMPRESSION_LOOKUP)
#undef FARDEL_COMPRESSION_LOOKUP
  return functions;
}

}  // namespace

const CompressionFunctions& Compression() {
  static const CompressionFunctions functions = Load();
  return functions;
}
