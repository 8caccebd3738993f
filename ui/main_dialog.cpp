// The main dialog of the stub: the user picks the target folder and starts
// the unpacking. Until the dialog is built, the program ends after its
// start-up checks.
#include "startup/startup_state.h"

void RunMainDialog() {}
