// The one-line verdict on how a built file starts, in the words that info
// prints and build repeats for a file made with a test-only switch:
// it passes its start-up checks; it runs, but without a check the header
// turned off (EnvelopeCrc 0, or EndRecordOffset 0 outside a set); it would
// not run as is (a file for tests: never finished, or marked spanned while
// it holds its whole archive); or its checks fail (damage).
#pragma once

#include "common/sfx_header.h"
#include "tools/fardel-sfx/read/envelope_check.h"

enum class StartupVerdict { Passes, RunsUnchecked, WouldNotRunAsIs, Fails };

// "passes", "runs without its integrity check", "would not run as is",
// "fails".
const char* StartupVerdictText(StartupVerdict verdict);

// The verdict on a file whose header is header and whose start-up checks
// gave check. Damage outweighs a file made so for tests, and both a check
// left out.
StartupVerdict StartupVerdictOf(const EnvelopeCheck& check, const SfxHeaderRecord& header);
