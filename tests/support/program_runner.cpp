// The program runner (see program_runner.h), on posix_spawn.
#include "support/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/host_fixture.h"

extern char** environ;

namespace {

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Starts program with args, stdout and stderr into files; gives the
// process id, or -1 when it cannot be started.
// A non-empty folder becomes the program's working folder.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
                   const std::string& errPath, const std::string& folder) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Every signal starts with its default action and none is blocked, even
  // when the tests run where some are ignored (SIGINT and SIGQUIT in a
  // shell's background job, SIGHUP under nohup): the builder catches them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child;
  bool started = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return started ? child : -1;
}

// Runs program with args, stdout and stderr into files; gives the exit code.
int Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
          const std::string& errPath, const std::string& folder) {
  pid_t child = StartProgram(program, args, outPath, errPath, folder);
  int status = child < 0 ? -1 : WaitForProcess(child);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ToolRun RunProgramIn(const std::string& folder, const std::string& program, const std::vector<std::string>& args) {
  std::string outputs = MakeTempFolder();
  int code = Spawn(program, args, outputs + "/out.txt", outputs + "/err.txt", folder);
  return {code, ReadText(outputs + "/out.txt"), ReadText(outputs + "/err.txt")};
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  return RunProgramIn("", program, args);
}

bool ProgramAvailable(const std::string& program, const std::vector<std::string>& args) {
  return RunProgram(program, args).exitCode == 0;
}

int StartProgramQuietly(const std::string& program, const std::vector<std::string>& args) {
  std::string folder = MakeTempFolder();
  return StartProgram(program, args, folder + "/out.txt", folder + "/err.txt", "");
}

int WaitForProcess(int child) {
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

