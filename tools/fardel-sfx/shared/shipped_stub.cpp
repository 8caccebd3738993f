// Finding the shipped stub: named by FARDEL_STUB, or beside the tool.
#include "tools/fardel-sfx/shared/shipped_stub.h"

#include <cstdlib>

#include "tools/fardel-sfx/shared/file_io.h"
#include "tools/fardel-sfx/shared/file_system.h"

namespace {
constexpr const char* STUB_FILE_NAME = "sfxstub.exe";
constexpr const char* STUB_ENVIRONMENT_VARIABLE = "FARDEL_STUB";
}  // namespace

std::vector<std::string> DefaultStubCandidates() {
  std::vector<std::string> candidates;
  std::string executable;
  // When the link cannot be read, the list stays empty.
  if (ReadSymbolicLink("/proc/self/exe", &executable)) {
    // The first call drops the executable's name, the second its folder: /usr/bin/tool gives /usr,
    // hence /usr/lib/fardel-sfx.
    std::string besides = FolderOf(FolderOf(executable));
    candidates.push_back(JoinPath(besides, std::string("lib/fardel-sfx/") + STUB_FILE_NAME));
    candidates.push_back(JoinPath(besides, std::string("stub/") + STUB_FILE_NAME));
  }
  return candidates;
}

std::string ShippedStubPath() {
  if (const char* named = std::getenv(STUB_ENVIRONMENT_VARIABLE)) {
    // An empty variable counts as unset. Any other value is returned unchecked, so a wrong path
    // does not fall back to the candidates.
    if (*named) return named;
  }
  for (const std::string& candidate : DefaultStubCandidates()) {
    if (IsRegularFile(candidate)) return candidate;
  }
  return "";
}
