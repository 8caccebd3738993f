// Storage of the ZIP signatures the stub compares records with (see
// zip_format.h), and their completion at start-up.
#include "common/zip_format.h"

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
