// The files one unpacking run has written, by their same-file keys
// (same_file.h), so that no member replaces a file an earlier member of
// the same run wrote under a name Windows takes for its own. The keys are
// kept whole and compared exactly; a hash only picks the chain a key is
// looked for in.
#pragma once

#include <stdint.h>

// True when a file with this key was written since the run started.
bool WrittenBefore(const char* key);
// Adds the key of a file just created.
void RememberWritten(const char* key);
// Forgets every key and releases their memory: at the start of each run
// and at exit.
void ForgetWrittenFiles();
