// The envelope of a self-extracting file: its header, its integrity check,
// its settings trailer and the end record it points at (see envelope.cpp).
#pragma once

#include <stdint.h>

void OpenEnvelope();
void VerifyEnvelopeCrc(uint32_t length, uint32_t expected, const uint8_t* marker);
void ReadTrailer();
uint32_t SectionTableOffset(const uint8_t* image);
