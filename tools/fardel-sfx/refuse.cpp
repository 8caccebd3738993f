// Refusal of bad input: the tool's single way out on failure.
//
// The output files are registered while they are being written, so that
// a refusal in the middle of a build leaves nothing behind; a spanned set
// registers each volume file and disk folder as it makes them.
#include "tools/fardel-sfx/refuse.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
std::vector<std::string> PendingOutputs;
const char NOT_A_REGULAR_FILE[] = "not a regular file";
}

void RemoveOnRefuse(const std::string& path) {
  if (path.empty()) {
    PendingOutputs.clear();
  } else {
    PendingOutputs.push_back(path);
  }
}

void Refuse(int exitCode, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "fardel-sfx: %s\n", message.c_str());
  for (auto path = PendingOutputs.rbegin(); path != PendingOutputs.rend(); ++path) std::remove(path->c_str());
  std::exit(exitCode);
}

void RefuseFile(int exitCode, const std::string& path, const std::string& reason) {
  Refuse(exitCode, path + ": " + reason);
}

void RefuseSystemError(int exitCode, const std::string& path) {
  RefuseFile(exitCode, path, errno != 0 ? std::strerror(errno) : NOT_A_REGULAR_FILE);
}
