// The process entry point of the stub: no C runtime runs before it, so it
// cuts the program name off the command line itself, runs the main flow and
// ends the process with its (always zero) result.
#include "common/process_state.h"
#include "platform/platform.h"
#include "startup/command_line.h"
#include "startup/main_flow.h"

extern "C" [[noreturn]] void ProgramEntry() {
  char* commandTail = const_cast<char*>(SkipProgramName(PlatformCommandLine()));
  int exitCode = SfxMain(PlatformModuleInstance(), commandTail);
  PlatformExitProcess(static_cast<uint32_t>(exitCode));
  __builtin_unreachable();
}
