// The write check and the cancellation check that runs after writes of
// unpacked data, paced by the tick count, and after reads that bring no
// output (cancel_check.cpp).
#pragma once

#include <stdint.h>

// After a write, the cancellation check runs once this many milliseconds
// of the tick count have passed since it last ran after one.
constexpr uint32_t WRITE_CHECK_INTERVAL_MS = 50;
// Ends the run with the write-error message when a write did not take all
// the staged bytes (complete is false), and with code 2 when the user gives
// up at the check, which runs when the interval has passed.
void CheckWrite(bool complete);
// The tick count at which the check last ran after a write.
extern uint32_t LastWriteCheckTick;
// After each read of member data: the cancellation check, once reads have
// kept coming without a write (a stream of blocks without output).
void CheckRead();
// Reads of member data since the last write; counted by CheckRead, cleared
// by CheckWrite.
extern uint32_t ReadsSinceWrite;
// Dispatches the pending messages; true when the user chose to abort.
bool CheckForCancel();
