// The test command's account of its runs. The program's run ends at the
// first failure; test goes on after a member whose own check failed (its
// CRC-32, its method, its password), since the walk always goes on at the
// end of a member's compressed size, and stops only where the archive's
// structure fails (a record signature, a read, a name the program
// refuses). Each failed member is reported on stderr as
// "fardel-sfx: NAME: what failed", then a summary. A member that would
// replace the file of an earlier one on Windows (message 43) is passed
// over too, and counted apart: its data is sound, its name is the fault,
// and the test names such pairs itself (name_collisions.h).
#pragma once

#include <stdint.h>

#include <string>
#include "tools/fardel-sfx/unpack/console_boxes.h"

// Starts the account of a test: no member failed or counted yet.
void StartTestReport();

// A stop box of the run, kept unshown until the run's end tells whether
// it was a member's own failure.
void RecordStopBox(const ProgramBox& box);

// After a run that unwound: true when it stopped at the current member's
// own failure, which is then reported and counted, and the walk may
// resume after the member (ResumeUnzipArchive). False when the run
// stopped elsewhere; its stop message, if it showed one, is then printed.
bool ReportMemberFailure();

// A stop box shows the run's CRC-32 failure (message 29) of the current member,
// and the inflater turned that member's data down: the stub reports the
// damage as a CRC mismatch, the tool names it (InvalidDeflateDataText, in
// the program's path form, for extract's message).
bool StopsAtInvalidDeflateData(const ProgramBox& box);
std::string InvalidDeflateDataText();

uint32_t FailedMemberCount();
// The file members checked: those the run counted and those that failed
// before the count (method, password).
uint32_t TestedMemberCount();
// The members passed over at message 43.
uint32_t CollidedMemberCount();
