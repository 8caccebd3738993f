// The envelope of a self-extracting file: its header, its integrity check,
// its settings trailer and the end record it points at (see envelope.cpp;
// the rules themselves are in envelope_rules.h).
#pragma once

#include <stdint.h>

void OpenEnvelope();
void VerifyEnvelopeCrc(uint32_t length, uint32_t expected, const uint8_t* marker);
// The trailer's texts into their buffers; flags are the header's.
void ReadTrailer(uint32_t flags);
