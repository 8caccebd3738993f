// The start-up verdict (see startup_verdict.h).
#include "tools/fardel-sfx/read/startup_verdict.h"

#include "startup/envelope_rules.h"

const char* StartupVerdictText(StartupVerdict verdict) {
  switch (verdict) {
    case StartupVerdict::Passes:
      return "passes";
    case StartupVerdict::RunsUnchecked:
      return "runs without its integrity check";
    case StartupVerdict::WouldNotRunAsIs:
      return "would not run as is";
    default:
      return "fails";
  }
}

StartupVerdict StartupVerdictOf(const EnvelopeCheck& check, const SfxHeaderRecord& header) {
  size_t asBuilt = (check.unfinished ? 1 : 0) + (check.loneVolume ? 1 : 0);
  if (check.problems.size() > asBuilt) return StartupVerdict::Fails;
  if (asBuilt != 0) return StartupVerdict::WouldNotRunAsIs;
  // A set's end record lies on its last disk: the program never checks it
  // there, so its EndRecordOffset 0 leaves nothing out.
  bool spanned = (header.Flags & SFX_FLAG_SPANNED) != 0;
  bool endUnchecked = !spanned && !EndRecordChecked(header.Flags, header.EndRecordOffset);
  if (header.EnvelopeCrc == 0 || endUnchecked) return StartupVerdict::RunsUnchecked;
  return StartupVerdict::Passes;
}
