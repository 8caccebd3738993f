// Refusal of bad input: the tool's single way out on failure.
//
// A build writes only into its temporary file or folder until it has
// succeeded, so removing that temporary is all a refusal must undo; the
// signals that would remove it too are held back meanwhile.
#include "tools/fardel-sfx/shared/refuse.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/shared/caught_signals.h"

namespace {

const char NOT_A_REGULAR_FILE[] = "not a regular file";

void (*RefusalCleanup)() = nullptr;   // as SetRefusalCleanup set it

[[noreturn]] void RefuseAfterPrinting(int exitCode, const std::string& printed) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s", printed.c_str());
  HoldSignals();
  if (RefusalCleanup != nullptr) RefusalCleanup();
  std::exit(exitCode);
}

}  // namespace

void Refuse(int exitCode, const std::string& message) {
  RefuseAfterPrinting(exitCode, "fardel-sfx: " + PrintableText(message) + "\n");
}

void RefuseWithHint(int exitCode, const std::string& message, const std::string& hint) {
  RefuseAfterPrinting(exitCode, "fardel-sfx: " + PrintableText(message) + "\n" + hint + "\n");
}

void RefuseListing(int exitCode, const std::string& heading, const std::vector<std::string>& lines) {
  std::string printed = "fardel-sfx: " + PrintableText(heading) + "\n";
  for (const std::string& line : lines) printed += "  " + PrintableText(line) + "\n";
  RefuseAfterPrinting(exitCode, printed);
}

void RefuseFile(int exitCode, const std::string& path, const std::string& reason) {
  Refuse(exitCode, path + ": " + reason);
}

void RefuseSystemError(int exitCode, const std::string& path) {
  RefuseFile(exitCode, path, errno != 0 ? std::strerror(errno) : NOT_A_REGULAR_FILE);
}

void SetRefusalCleanup(void (*cleanup)()) { RefusalCleanup = cleanup; }
