// Storage of the envelope header and the ZIP signatures.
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
#include "startup/sfx_header.h"

#if defined(_WIN32)
__attribute__((section(".rdata$sfxheader")))
const volatile SfxHeaderRecord SfxHeader = {{SFX_MARKER_BYTES}, 0, 0, 0, 0, 0, 0, {0}, 0};
#else
volatile SfxHeaderRecord SfxHeader = {};
#endif

uint8_t LocalHeaderSignature[5];
uint8_t CentralHeaderSignature[5];
uint8_t EndRecordSignature[5];
uint8_t SpanningSignature[5];
uint8_t SpanningMarkerSignature[5];

// What follows the leading 'P' of each signature, with the zero after it.
constexpr uint32_t SIGNATURE_TAIL_SIZE = 4;
struct SignatureTail {
  uint8_t* signature;
  uint8_t tail[SIGNATURE_TAIL_SIZE];
};
static const SignatureTail SignatureTails[] = {
    {LocalHeaderSignature, {'K', 0x03, 0x04, 0}},
    {CentralHeaderSignature, {'K', 0x01, 0x02, 0}},
    {EndRecordSignature, {'K', 0x05, 0x06, 0}},
    {SpanningSignature, {'K', 0x07, 0x08, 0}},
    {SpanningMarkerSignature, {'K', 0x30, 0x30, 0}},
};

void CompleteZipSignatures() {
  for (const SignatureTail& entry : SignatureTails) {
    entry.signature[0] = 'P';
    __builtin_memcpy(entry.signature + 1, entry.tail, SIGNATURE_TAIL_SIZE);
  }
}
