// The numbered texts of the program, looked up in the message table once
// the main flow has unpacked it (startup/message_table.h). Every layer that
// shows a message refers to its text this way, by its fixed number
// (message_numbers.h).
#pragma once

#include <stdint.h>

#include "message_data.h"

// The block the table lives in. It is larger than the unpacked data so that
// a reader may take MAIN_TEMPLATE_COPY_SIZE bytes from the start of entry 51
// (the main dialog, ui/main_dialog.cpp) and still stay inside it.
constexpr uint32_t MESSAGE_BLOCK_SIZE = 5568;
constexpr uint32_t MAIN_TEMPLATE_COPY_SIZE = 1024;
static_assert(MessageTextsSize + MAIN_TEMPLATE_COPY_SIZE <= MESSAGE_BLOCK_SIZE,
              "the main template copy must stay inside the block");

// The unpacked table: a fixed global block of MESSAGE_BLOCK_SIZE bytes, null
// until LoadMessageTable has run. The main flow releases it at exit.
extern char* MessageBlock;
// Where entry i starts in MessageBlock; found by LoadMessageTable, which
// walks the zero-terminated texts (the template follows the last one).
extern uint32_t MessageOffsets[MessageOffsetCount];

// Entry index of the table (0..50 texts, 51 the main dialog template). No
// range check; valid after LoadMessageTable.
char* GetMessageText(int index);
