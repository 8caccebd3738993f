// Commands about the program as a whole: how long to wait, where, how and
// with which environment variables to start it, and waiting for its end.
// A window that shows up while the script waits for the end is recorded
// and counts as a failure; the variant that allows windows still fails on
// a message box.
#include "commands.h"
#include "waiting.h"
#include "window_text.h"
#include <cstdlib>

void Session::Fail(const std::string& message) {
  transcript.Write(JsonLine("error").text("message", message));
}

bool RunTimeout(Session& session, const std::string& argument) {
  char* end = nullptr;
  unsigned long value = std::strtoul(argument.c_str(), &end, 10);
  if (argument.empty() || *end) {
    session.Fail("timeout needs a number of milliseconds");
    return false;
  }
  session.waitMs = value;
  return true;
}

bool RunFolder(Session& session, const std::string& argument) {
  session.folder = argument;
  return true;
}

bool RunStart(Session& session, const std::string& argument) {
  if (session.process.Started()) {
    session.Fail("the program was already started");
    return false;
  }
  std::string error;
  std::vector<wchar_t> environment;
  if (session.environment.Changed()) environment = session.environment.Build();
  if (!session.process.Start(argument, session.folder,
                             session.environment.Changed() ? &environment : nullptr, error)) {
    session.Fail(error);
    return false;
  }
  session.transcript.Write(JsonLine("start"));
  return true;
}

// "env NAME=VALUE" sets a variable (an empty value too); "unset-env NAME"
// removes one.
bool RunEnvironment(Session& session, const std::string& argument) {
  size_t equals = argument.find('=');
  if (equals == std::string::npos || equals == 0) {
    session.Fail("env needs NAME=VALUE");
    return false;
  }
  session.environment.Set(WideFromUtf8(argument.substr(0, equals)),
                          WideFromUtf8(argument.substr(equals + 1)));
  return true;
}

bool RunUnsetEnvironment(Session& session, const std::string& argument) {
  if (argument.empty() || argument.find('=') != std::string::npos) {
    session.Fail("unset-env needs a variable name");
    return false;
  }
  session.environment.Remove(WideFromUtf8(argument));
  return true;
}

bool RunExpectExit(Session& session, const std::string&) {
  Observation seen = WaitForHappening(session);
  Report(session, seen, "exit");
  if (seen.what == Happening::kEnded) return true;
  if (seen.what != Happening::kTimedOut) session.Fail("a window appeared instead of the end");
  return false;
}

// Waits for the end while the program's own windows may come and go (an
// unattended run shows its dialog for as long as it unpacks); a message
// box is recorded and counts as a failure.
bool RunExpectExitWithoutBox(Session& session, const std::string&) {
  for (;;) {
    Observation seen = WaitForHappening(session);
    if (seen.what == Happening::kWindow) {
      session.reported.insert(seen.window);
      continue;
    }
    Report(session, seen, "exit");
    if (seen.what == Happening::kEnded) return true;
    if (seen.what == Happening::kBox) session.Fail("a box appeared instead of the end");
    return false;
  }
}
