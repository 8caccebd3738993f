// The message table: every numbered text of the program and the two
// dialog templates, unpacked once at start-up from the deflated block in
// the program's data (generated from startup/messages.txt and
// startup/dialogs.txt into message_data.h) and kept until exit.
#pragma once

#include <stdint.h>

#include "common/message_text.h"
#include "message_data.h"

// The two bytes at the end of the block (common/message_text.h) guard the
// unpacking.
constexpr uint32_t MESSAGE_GUARD_OFFSET = MESSAGE_BLOCK_SIZE - 2;
constexpr uint8_t MESSAGE_GUARD_FIRST = 0xDE;
constexpr uint8_t MESSAGE_GUARD_SECOND = 0xAD;

static_assert(MessageBlockUnpackedSize <= MESSAGE_GUARD_OFFSET,
              "the unpacked table must leave the guard bytes alone");

// Unpacks the table into MessageBlock; returns only on success (any failure
// is reported as a corrupt header and unwinds).
void LoadMessageTable();
