// The temporary output of a build (see temporary_output.h). Its name sits
// in a fixed buffer and its kind in a sig_atomic_t, so that a signal
// handler can remove it at any moment: signals are held back while the
// name is being made or given up, and the removal uses only unlink,
// openat, getdents64, unlinkat and close.
#include "tools/fardel-sfx/temporary_output.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/fardel-sfx/file_io.h"
#include "tools/fardel-sfx/refuse.h"

namespace {

// Temporaries start with this, followed by mkstemp's random part.
const char TEMPORARY_PREFIX[] = ".fardel-sfx-";
const char RANDOM_PART[] = "XXXXXX";

const int CAUGHT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// A set's temporary folder holds the disk folders and, in them, files.
constexpr int TEMPORARY_FOLDER_DEPTH = 2;

constexpr mode_t NEW_FILE_MODE = 0666;     // before the umask, as open(2) creates files
constexpr mode_t NEW_FOLDER_MODE = 0777;   // before the umask, as mkdir(2) creates folders
constexpr mode_t PERMISSION_BITS = 0777;

enum TemporaryKindValue { TEMPORARY_NONE, TEMPORARY_FILE, TEMPORARY_FOLDER };

// What RemoveTemporaryOutput removes; written with the signals held.
char TemporaryPath[PATH_MAX];
volatile sig_atomic_t TemporaryKind = TEMPORARY_NONE;

sigset_t CaughtSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : CAUGHT_SIGNALS) sigaddset(&set, number);
  return set;
}

// Removes name in the folder parent, and what it holds down to depth
// levels; gives true when it is gone. Deleting entries while reading a
// folder may make the reading skip some, so each folder is read again
// until a pass removes nothing more.
bool RemoveEntry(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0) return true;
  if (depth > 0) {
    int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
      bool removedAny = true;
      while (removedAny) {
        removedAny = false;
        lseek(folder, 0, SEEK_SET);
        char entries[4096];
        ssize_t got;
        while ((got = getdents64(folder, entries, sizeof(entries))) > 0) {
          for (ssize_t at = 0; at < got;) {
            const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            if (RemoveEntry(folder, entry->d_name, depth - 1)) removedAny = true;
          }
        }
      }
      close(folder);
    }
  }
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// The handler: remove the temporary, then die of the signal as if it had
// never been caught.
void RemoveAndRaise(int number) {
  RemoveTemporaryOutput();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(number, &fallback, nullptr);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, number);
  sigprocmask(SIG_UNBLOCK, &self, nullptr);
  raise(number);
}

// Signals ignored when the tool started (nohup) stay ignored.
void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction handler = {};
  handler.sa_handler = RemoveAndRaise;
  handler.sa_mask = CaughtSet();
  for (int number : CAUGHT_SIGNALS) {
    struct sigaction previous;
    if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(number, &handler, nullptr);
  }
}

// Copies folder/PREFIX.XXXXXX into TemporaryPath, refusing a name too long
// for it.
void PrepareTemporaryName(const std::string& folder, const std::string& shownAs) {
  std::string pattern = folder + "/" + TEMPORARY_PREFIX + RANDOM_PART;
  if (pattern.size() >= sizeof(TemporaryPath)) RefuseFile(EXIT_UNREADABLE, shownAs, std::strerror(ENAMETOOLONG));
  std::memcpy(TemporaryPath, pattern.c_str(), pattern.size() + 1);
}

mode_t WithoutUmask(mode_t mode) {
  mode_t mask = umask(0);
  umask(mask);
  return mode & ~mask;
}

}  // namespace

mode_t OutputFileMode(const std::string& output) {
  struct stat info;
  if (::stat(output.c_str(), &info) == 0) return info.st_mode & PERMISSION_BITS;
  return WithoutUmask(NEW_FILE_MODE);
}

std::FILE* CreateTemporaryFile(const std::string& folder, mode_t mode, const std::string& shownAs, std::string* path) {
  InstallSignalHandlers();
  HoldSignals();
  PrepareTemporaryName(folder, shownAs);
  int descriptor = mkostemp(TemporaryPath, O_CLOEXEC);
  if (descriptor >= 0) TemporaryKind = TEMPORARY_FILE;
  ReleaseSignals();
  if (descriptor < 0) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  *path = TemporaryPath;
  std::FILE* file = fdopen(descriptor, "wb");
  if (fchmod(descriptor, mode) != 0 || file == nullptr) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  return file;
}

std::string CreateTemporaryFolder(const std::string& folder, const std::string& shownAs) {
  InstallSignalHandlers();
  HoldSignals();
  PrepareTemporaryName(folder, shownAs);
  bool made = mkdtemp(TemporaryPath) != nullptr;
  if (made) TemporaryKind = TEMPORARY_FOLDER;
  ReleaseSignals();
  if (!made) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  return TemporaryPath;
}

std::FILE* CreateScratchFile(const std::string& shownAs) {
  std::string pattern = FolderOf(TemporaryPath) + "/" + TEMPORARY_PREFIX + RANDOM_PART;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  HoldSignals();
  int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor >= 0) unlink(name.data());
  ReleaseSignals();
  std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "w+b");
  if (file == nullptr) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  return file;
}

void MoveTemporaryFileInto(const std::string& target, const std::string& shownAs) {
  HoldSignals();
  bool moved = std::rename(TemporaryPath, target.c_str()) == 0;
  if (moved) TemporaryKind = TEMPORARY_NONE;
  ReleaseSignals();
  if (!moved || !FlushFolder(FolderOf(target))) RefuseSystemError(EXIT_UNREADABLE, shownAs);
}

void MoveTemporaryFolderInto(const std::string& target) {
  bool ready = chmod(TemporaryPath, WithoutUmask(NEW_FOLDER_MODE)) == 0 && FlushFolder(TemporaryPath);
  HoldSignals();
  bool moved = ready && renameat2(AT_FDCWD, TemporaryPath, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
  if (moved) TemporaryKind = TEMPORARY_NONE;
  ReleaseSignals();
  if (!moved || !FlushFolder(FolderOf(target))) RefuseSystemError(EXIT_UNREADABLE, target);
}

void HoldSignals() {
  sigset_t set = CaughtSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void ReleaseSignals() {
  sigset_t set = CaughtSet();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void RemoveTemporaryOutput() {
  if (TemporaryKind == TEMPORARY_FILE) unlink(TemporaryPath);
  if (TemporaryKind == TEMPORARY_FOLDER) RemoveEntry(AT_FDCWD, TemporaryPath, TEMPORARY_FOLDER_DEPTH);
  TemporaryKind = TEMPORARY_NONE;
}

bool FlushFolder(const std::string& folder) {
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  bool flushed = fsync(descriptor) == 0 || errno == EINVAL;
  close(descriptor);
  return flushed;
}
