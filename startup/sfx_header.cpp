// Storage of the envelope header and the ZIP signatures.
//
// In the stub, SfxHeader is initialised data that the builder overwrites in
// the file; it is volatile so that no field can be folded into a constant
// at build time. The host build starts it zeroed and copies the inspected
// file's header into it.
#include "startup/sfx_header.h"

#if defined(_WIN32)
volatile SfxHeaderRecord SfxHeader = {{SFX_MARKER_BYTES}, 0, 0, 0, 0, 0, 0, {0}, 0};
#else
volatile SfxHeaderRecord SfxHeader = {};
#endif

uint8_t LocalHeaderSignature[5] = {0, 'K', 0x03, 0x04, 0};
uint8_t CentralHeaderSignature[5] = {0, 'K', 0x01, 0x02, 0};
uint8_t EndRecordSignature[5] = {0, 'K', 0x05, 0x06, 0};
uint8_t SpanningSignature[5] = {0, 'K', 0x07, 0x08, 0};
uint8_t SpanningMarkerSignature[5] = {0, 'K', 0x30, 0x30, 0};

void CompleteZipSignatures() {
  uint8_t* const signatures[] = {LocalHeaderSignature, CentralHeaderSignature,
                                 EndRecordSignature, SpanningSignature,
                                 SpanningMarkerSignature};
  for (uint8_t* signature : signatures) signature[0] = 'P';
}
