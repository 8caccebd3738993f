// The write check and the cancellation check that runs after every write of
// unpacked data (cancel_check.cpp).
#pragma once

#include <stdint.h>

// Ends the run with the write-error message when a write did not take all
// StagedCount bytes, and with code 2 when the user gives up at the check.
void CheckWrite(int32_t result);
// Dispatches the pending messages; true when the user chose to abort.
bool CheckForCancel();
