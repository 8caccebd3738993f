// Storage of the envelope header.
//
// In the stub, SfxHeader is initialised data that the builder overwrites in
// the file and the program only reads: it lies among the constants (the
// compiler would give a volatile object a writable section of its own), and
// it is volatile so that no field can be folded into a constant at build
// time.
// The host build starts it zeroed and copies the inspected file's header
// into it.
//
// The stub writes no initialised variable (every one that it changes starts
// at zero), so its image needs file space for constants only.
#include "common/sfx_header.h"

#if defined(_WIN32)
__attribute__((section(".rdata$sfxheader")))
const volatile SfxHeaderRecord SfxHeader = {{SFX_MARKER_BYTES}, 0, 0, 0, 0, 0, 0, {0}, 0};
#else
volatile SfxHeaderRecord SfxHeader = {};
#endif
