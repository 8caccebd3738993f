// Refusal of bad input: the tool's single way out on failure.
//
// A build writes only into its temporary file or folder until it has
// succeeded, so removing that temporary is all a refusal must undo; the
// signals that would remove it too are held back meanwhile.
#include "tools/fardel-sfx/refuse.h"

#include <cstdio>
#include <cstdlib>

#include "tools/fardel-sfx/temporary_output.h"

void Refuse(int exitCode, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "fardel-sfx: %s\n", message.c_str());
  HoldSignals();
  RemoveTemporaryOutput();
  std::exit(exitCode);
}
