// Starting and ending the program under test (see target_process.h).
#include "target_process.h"
#include "window_text.h"
#include <vector>

namespace {
// After Kill has ended the program, ExitCode returns this value, which a transcript number shows
// as 57005.
constexpr UINT kKilledExitCode = 0xDEAD;
}

TargetProcess::~TargetProcess() {
  if (process_) CloseHandle(process_);
}

bool TargetProcess::Start(const std::string& commandLine, const std::string& folder,
                          const std::vector<wchar_t>* environment, std::string& error) {
  std::wstring line = WideFromUtf8(commandLine);
  // CreateProcessW may write into the command line it is given, so it gets a terminated copy of
  // its own.
  std::vector<wchar_t> writable(line.begin(), line.end());
  writable.push_back(L'\0');
  std::wstring where = WideFromUtf8(folder);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  void* block = environment ? const_cast<wchar_t*>(environment->data()) : nullptr;
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, block, where.empty() ? nullptr : where.c_str(),
                      &startup, &info)) {
    error = "CreateProcess failed with error " + std::to_string(GetLastError());
    return false;
  }
  // Only the process handle is kept: while it is open, the exit code stays readable and the id is
  // not reused.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
  return true;
}

bool TargetProcess::HasEnded() const { return WaitForEnd(0); }

// A process that was never started counts as ended, and a limit of 0 only polls.
bool TargetProcess::WaitForEnd(DWORD milliseconds) const {
  return !process_ || WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0;
}

// Meaningful only once the process has ended; a running one gives STILL_ACTIVE (259).
DWORD TargetProcess::ExitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

void TargetProcess::Kill() {
  if (!process_ || HasEnded()) return;
  TerminateProcess(process_, kKilledExitCode);
  // TerminateProcess returns before the process is gone, so the wait makes HasEnded true for the
  // caller.
  WaitForSingleObject(process_, INFINITE);
}
