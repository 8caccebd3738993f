// Unpredictable bytes from the operating system's cryptographic random
// source, for the encryption headers of encrypted members.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Fills bytes from getrandom(2), or /dev/urandom where that call is
// missing; refuses (EXIT_UNREADABLE) when neither gives them.
void FillRandom(uint8_t* bytes, size_t size);
