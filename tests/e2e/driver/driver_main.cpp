// The e2e driver: plays a script against a Win32 program under Wine and
// records a transcript of what the program showed (see commands.h for the
// language, transcript.h for the record). Usage:
//   fardel-driver SCRIPT [TRANSCRIPT]
// Exit code 0 when every step went as the script expected, 1 when one did
// not (the program is then killed if it still runs), 2 for bad usage. The
// paths come in as UTF-16 (wmain), so a folder of any name will do.
#include "commands.h"
#include "script_reader.h"
#include "session.h"
#include <cstdio>

namespace {
constexpr int kScriptPassed = 0;
constexpr int kScriptFailed = 1;
constexpr int kBadUsage = 2;

bool RunSteps(Session& session, const std::vector<ScriptStep>& steps) {
  for (const auto& step : steps) {
    const Command* command = FindCommand(step.name);
    if (!command) {
      session.Fail("line " + std::to_string(step.line) + ": unknown command " + step.name);
      return false;
    }
    if (!command->run(session, step.argument)) return false;
  }
  return true;
}

void EndLeftovers(Session& session) {
  if (!session.process.Started() || session.process.HasEnded()) return;
  session.process.Kill();
  session.transcript.Write(JsonLine("killed"));
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: fardel-driver SCRIPT [TRANSCRIPT]\nscript commands:\n");
    PrintCommands(stderr);
    return kBadUsage;
  }
  // Places and pictures in physical pixels whatever the DPI setting: an
  // unaware driver would see the windows of a DPI-aware program scaled.
  SetProcessDPIAware();
  Session session;
  session.transcript.Open(argc == 3 ? argv[2] : nullptr);
  std::vector<ScriptStep> steps;
  std::string error;
  if (!ReadScript(argv[1], steps, error)) {
    session.Fail(error);
    return kBadUsage;
  }
  bool passed = RunSteps(session, steps);
  EndLeftovers(session);
  return passed ? kScriptPassed : kScriptFailed;
}
