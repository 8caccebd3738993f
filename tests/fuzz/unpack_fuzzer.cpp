// Fuzz target of the whole unpacking run: each input is a self-extracting
// file, opened as the host tool opens it and unpacked with the password
// "fuzz" below a target folder of its own, existing files replaced. The
// run must end with one of the program's stop messages or complete, and
// nothing may be written outside the target folder.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "fuzz/fuzz_scratch.h"
#include "support/malformed_outcomes.h"

namespace {

const char FuzzPassword[] = "fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlaceInput(data, size);
  const FuzzScratch& scratch = Scratch();
  BuiltFileRun run = RunBuiltFile(scratch.file, scratch.target, FuzzPassword);
  if (OutcomeName(run, scratch.file, scratch.target).empty()) {
    for (const std::string& text : run.texts) fprintf(stderr, "box: %s\n", text.c_str());
    fprintf(stderr, "unpack fuzzer: the run ended in a way that is not the program's (code %d)\n", run.code);
    abort();
  }
  RequireNothingOutsideTarget();
  return 0;
}
