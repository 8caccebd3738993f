// Storage of the envelope header.
//
// In the stub, SfxHeader is initialised data that the builder overwrites in
// the file; it is volatile so that no field can be folded into a constant
// at build time. The host build starts it zeroed and copies the inspected
// file's header into it.
#include "common/sfx_header.h"

#if defined(_WIN32)
volatile SfxHeaderRecord SfxHeader = {{SFX_MARKER_BYTES}, 0, 0, 0, 0, 0, 0, {0}, 0};
#else
volatile SfxHeaderRecord SfxHeader = {};
#endif
