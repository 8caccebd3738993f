// Storage of the ZIP signatures the stub compares records with (see
// zip_format.h), and their completion at start-up.
#include "common/zip_format.h"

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
