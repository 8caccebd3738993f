// The program under test as a process: started with a command line and a
// working folder and environment, watched for its end, killed when it hangs.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class TargetProcess {
 public:
  ~TargetProcess();
  // Returns false and sets error when the system refuses to start it.
  // environment: a block for CreateProcessW, or null for the driver's own.
  bool Start(const std::string& commandLine, const std::string& folder,
             const std::vector<wchar_t>* environment, std::string& error);
  bool Started() const { return process_ != nullptr; }
  DWORD Id() const { return id_; }
  bool HasEnded() const;
  bool WaitForEnd(DWORD milliseconds) const;
  DWORD ExitCode() const;
  void Kill();

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};
