// The write check and the cancellation check that runs after every write of
// unpacked data, and after reads that bring no output (cancel_check.cpp).
#pragma once

#include <stdint.h>

// Ends the run with the write-error message when a write did not take all
// the staged bytes (complete is false), and with code 2 when the user gives
// up at the check.
void CheckWrite(bool complete);
// After each read of member data: the cancellation check, once reads have
// kept coming without a write (a stream of blocks without output).
void CheckRead();
// Reads of member data since the last write; counted by CheckRead, cleared
// by CheckWrite.
extern uint32_t ReadsSinceWrite;
// Dispatches the pending messages; true when the user chose to abort.
bool CheckForCancel();
