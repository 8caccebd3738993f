// Commands about the program as a whole: how long to wait, where and how
// to start it, and waiting for its end. A window that shows up while the
// script waits for the end is recorded and counts as a failure.
#include "commands.h"
#include "waiting.h"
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
  if (!session.process.Start(argument, session.folder, error)) {
    session.Fail(error);
    return false;
  }
  session.transcript.Write(JsonLine("start"));
  return true;
}

bool RunExpectExit(Session& session, const std::string&) {
  Observation seen = WaitForHappening(session);
  Report(session, seen, "exit");
  if (seen.what == Happening::kEnded) return true;
  if (seen.what != Happening::kTimedOut) session.Fail("a window appeared instead of the end");
  return false;
}
