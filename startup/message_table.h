// The message table: every numbered text of the program and the main
// dialog template, unpacked once at start-up from the deflated block in the
// program's data (generated from startup/messages.txt and
// startup/dialogs.txt into message_data.h) and kept until exit.
//
// The same in-memory unpacking serves the password dialog, whose template
// is a second deflated block unpacked afresh for every showing.
#pragma once

#include <stdint.h>

#include "message_data.h"

// The block the table lives in. It is larger than the unpacked data so that
// a reader may take MAIN_TEMPLATE_COPY_SIZE bytes from the start of entry 51
// and still stay inside it; the two bytes at its end guard the unpacking.
constexpr uint32_t MESSAGE_BLOCK_SIZE = 5568;
constexpr uint32_t MESSAGE_GUARD_OFFSET = MESSAGE_BLOCK_SIZE - 2;
constexpr uint8_t MESSAGE_GUARD_FIRST = 0xDE;
constexpr uint8_t MESSAGE_GUARD_SECOND = 0xAD;
constexpr uint32_t MAIN_TEMPLATE_COPY_SIZE = 1024;

// The password dialog template is unpacked into, and handed over in, blocks
// of this size.
constexpr uint32_t PASSWORD_TEMPLATE_BUFFER_SIZE = 600;

static_assert(MessageBlockUnpackedSize <= MESSAGE_GUARD_OFFSET,
              "the unpacked table must leave the guard bytes alone");
static_assert(MessageTextsSize + MAIN_TEMPLATE_COPY_SIZE <= MESSAGE_BLOCK_SIZE,
              "the main template copy must stay inside the block");
static_assert(PasswordTemplateSize <= PASSWORD_TEMPLATE_BUFFER_SIZE,
              "the password template must fit its buffer");

// The unpacked table: a fixed global block of MESSAGE_BLOCK_SIZE bytes, null
// until LoadMessageTable has run. The main flow releases it at exit.
extern char* MessageBlock;
// Where entry i starts in MessageBlock; found by LoadMessageTable, which
// walks the zero-terminated texts (the template follows the last one).
extern uint32_t MessageOffsets[MessageOffsetCount];

// Unpacks the table into MessageBlock; returns only on success (any failure
// is reported as a corrupt header and unwinds).
void LoadMessageTable();

// Entry index of the table (0..50 texts, 51 the main dialog template). No
// range check; valid after LoadMessageTable.
char* GetMessageText(int index);

// Inflates one deflated block of the program's data into destination,
// which receives the unpacked bytes contiguously from its start. The
// inflater's result is not looked at: the stored blocks are covered by the
// envelope's CRC check.
void InflateStoredBlock(const uint8_t* stored, uint32_t storedSize, uint8_t* destination);
