// The signals that end the tool and can be caught: every signal whose
// default action ends the process, but SIGPIPE and SIGXFSZ (which the
// build ignores), and the real-time signals. The build removes its
// temporary when one of them arrives (build/temporary_output.h); while it
// writes the record of that temporary, moves a set into place, or a
// refusal removes it (refuse.h), they are held back.
#pragma once

#include <signal.h>

// The caught signals as a set.
sigset_t CaughtSignals();

// Holds back every caught signal until ReleaseSignals.
void HoldSignals();
void ReleaseSignals();
