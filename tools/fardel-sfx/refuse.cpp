// Refusal of bad input: the tool's single way out on failure.
//
// The output file is registered while it is being written, so that a
// refusal in the middle of a build leaves nothing behind.
#include "tools/fardel-sfx/refuse.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::string PendingOutput;
}

void RemoveOnRefuse(const std::string& path) { PendingOutput = path; }

void Refuse(int exitCode, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "fardel-sfx: %s\n", message.c_str());
  if (!PendingOutput.empty()) std::remove(PendingOutput.c_str());
  std::exit(exitCode);
}
