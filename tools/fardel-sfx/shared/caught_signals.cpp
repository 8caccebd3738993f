// The set of caught signals, and holding them back (see caught_signals.h).
#include "tools/fardel-sfx/shared/caught_signals.h"

namespace {

// Every signal whose default action ends the process and that can be
// caught, but SIGPIPE and SIGXFSZ, which the build ignores; the real-time
// signals are added to them.
const int CAUGHT_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP,   SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM,   SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

}  // namespace

sigset_t CaughtSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : CAUGHT_SIGNALS) sigaddset(&set, number);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&set, number);
  return set;
}

void HoldSignals() {
  sigset_t set = CaughtSignals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void ReleaseSignals() {
  sigset_t set = CaughtSignals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
