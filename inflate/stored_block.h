// Unpacking a deflated block of the program's own data (the message table,
// the password dialog's template) into memory, through the same inflater
// that unpacks archive members.
#pragma once

#include <stdint.h>

// Inflates one deflated block of the program's data into destination,
// which receives the unpacked bytes contiguously from its start. The
// inflater's result is not looked at: the stored blocks are covered by the
// envelope's CRC check.
void InflateStoredBlock(const uint8_t* stored, uint32_t storedSize, uint8_t* destination);
