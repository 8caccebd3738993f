// The progress bar of a long build: one line on standard error, redrawn
// in place, with the bytes packed so far, the total and the percentage.
// It shows only when standard error is a terminal and the build is not
// --quiet, so that a log of standard error gets none.
#pragma once

#include <stdint.h>

// Starts counting towards total input bytes; shown decides whether the
// bar is drawn at all (see ProgressWanted).
void StartProgress(uint64_t total, bool shown);

// True when a build that is not quiet should show the bar.
bool ProgressWanted(bool quiet);

// Counts bytes more as done, redrawing the bar when its figure changes.
void AdvanceProgress(uint64_t bytes);

// Clears the bar's line.
void EndProgress();
