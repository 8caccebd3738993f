// The build's progress bar (see build_progress.h). The bar is redrawn only
// when its permille figure changes, so that thousands of small members
// cost a few hundred writes at most.
#include "tools/fardel-sfx/build/build_progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "tools/fardel-sfx/shared/counted_text.h"

namespace {

constexpr int BAR_WIDTH = 30;
constexpr uint64_t PERMILLE = 1000;

struct Progress {
  bool shown;
  uint64_t total;
  uint64_t done;
  uint64_t lastPermille;
};

Progress State = {false, 0, 0, PERMILLE + 1};

constexpr uint64_t PERMILLE_PER_PERCENT = 10;

uint64_t Permille(uint64_t done, uint64_t total) {
  if (total == 0 || done >= total) return PERMILLE;
  return done * PERMILLE / total;   // inputs stay below 4 GiB each, so this cannot overflow
}

void Draw() {
  uint64_t permille = Permille(State.done, State.total);
  if (permille == State.lastPermille) return;
  State.lastPermille = permille;
  int filled = int(permille * BAR_WIDTH / PERMILLE);
  std::string bar = std::string(filled, '#') + std::string(BAR_WIDTH - filled, '.');
  std::fprintf(stderr, "\r[%s] %3d%%  %llu of %s", bar.c_str(), int(permille / PERMILLE_PER_PERCENT),
               (unsigned long long)State.done, CountedText(State.total, "byte", "bytes").c_str());
  std::fflush(stderr);
}

}  // namespace

// The bar is drawn where it is shown, on standard error, whatever standard
// output is: a file, a pipe, or the built file itself (-o -).
bool ProgressWanted(bool quiet) { return !quiet && isatty(STDERR_FILENO); }

void StartProgress(uint64_t total, bool shown) {
  State = Progress{shown, total, 0, PERMILLE + 1};
  if (shown) Draw();
}

void AdvanceProgress(uint64_t bytes) {
  State.done += bytes;
  if (State.shown) Draw();
}

void EndProgress() {
  if (State.shown) std::fprintf(stderr, "\r\033[K");
  State.shown = false;
}
