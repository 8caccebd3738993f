// The temporary output of a build (see temporary_output.h). What a signal
// handler may have to remove is named by a folder descriptor and a name
// in a fixed buffer, its kind in a sig_atomic_t: signals are held back
// while they are being set or given up, and the removal uses only
// unlinkat, openat, getdents64, lseek and close.
#include "tools/fardel-sfx/build/temporary_output.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tools/fardel-sfx/shared/file_io.h"
#include "tools/fardel-sfx/shared/file_system.h"
#include "tools/fardel-sfx/build/random_source.h"
#include "tools/fardel-sfx/shared/caught_signals.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// The random part of a temporary's name, from these characters.
constexpr size_t RANDOM_LENGTH = 6;
const char RANDOM_CHARACTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int NAME_ATTEMPTS = 100;

// Set (to anything) to make the build use a named temporary as on a file
// system without unnamed files; the tests of that case use it.
const char NAMED_TEMPORARY_VARIABLE[] = "FARDEL_SFX_NAMED_TEMPORARY";

const int IGNORED_SIGNALS[] = {SIGPIPE, SIGXFSZ};

// A set's temporary folder holds the disk folders and, in them, files.
constexpr int TEMPORARY_FOLDER_DEPTH = 2;

constexpr mode_t NEW_FILE_MODE = 0666;     // before the umask, as open(2) creates files
constexpr mode_t NEW_FOLDER_MODE = 0777;   // before the umask, as mkdir(2) creates folders
constexpr mode_t PRIVATE_FOLDER_MODE = 0700;
constexpr mode_t PRIVATE_FILE_MODE = 0600;

// The most links followed for one output, as the kernel's limit.
constexpr int MAX_LINKS_FOLLOWED = 40;
const char PROTECTED_SYMLINKS_SETTING[] = "/proc/sys/fs/protected_symlinks";
const char DESCRIPTOR_PATH_FORMAT[] = "/proc/self/fd/%d";

enum TemporaryKindValue { TEMPORARY_NONE, TEMPORARY_FILE, TEMPORARY_FOLDER, TEMPORARY_UNNAMED };

// What RemoveTemporaryOutput removes; written with the signals held.
int TemporaryFolder = -1;           // where it is (O_PATH)
char TemporaryName[NAME_MAX + 1];   // its name there
volatile sig_atomic_t TemporaryKind = TEMPORARY_NONE;
int UnnamedFile = -1;               // the unnamed file, kept open until it gets its name
std::string TemporaryFolderPath;    // TemporaryFolder as a path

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

bool WasIgnored(int number) {
  struct sigaction previous;
  return sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
}

mode_t WithoutUmask(mode_t mode) {
  mode_t mask = umask(0);
  umask(mask);
  return mode & ~mask;
}

// A fresh random name for a temporary in TemporaryName.
void MakeTemporaryName() {
  uint8_t random[RANDOM_LENGTH];
  FillRandom(random, sizeof(random));
  std::strcpy(TemporaryName, TEMPORARY_PREFIX);
  size_t at = std::strlen(TemporaryName);
  for (uint8_t byte : random) TemporaryName[at++] = RANDOM_CHARACTERS[byte % (sizeof(RANDOM_CHARACTERS) - 1)];
  TemporaryName[at] = 0;
}

// Opens folder as the temporary's folder.
void OpenTemporaryFolder(const std::string& folder, const std::string& shownAs) {
  int descriptor = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  if (TemporaryFolder >= 0) close(TemporaryFolder);
  TemporaryFolder = descriptor;
  TemporaryFolderPath = folder;
}

// A file without a name in the temporary's folder, which a path in /proc
// reads back and links; -1 where the system makes none.
int CreateUnnamedFile(int flags) {
  if (std::getenv(NAMED_TEMPORARY_VARIABLE) != nullptr) return -1;
  int descriptor = openat(TemporaryFolder, ".", O_TMPFILE | flags | O_CLOEXEC, PRIVATE_FILE_MODE);
  if (descriptor < 0) return -1;
  char path[64];
  std::snprintf(path, sizeof(path), DESCRIPTOR_PATH_FORMAT, descriptor);
  if (access(path, F_OK) != 0) {   // no /proc: it could never be linked
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// A named file in the temporary's folder, created exclusively; its name
// is left in TemporaryName.
int CreateNamedFile(int flags, mode_t mode) {
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    MakeTemporaryName();
    int descriptor = openat(TemporaryFolder, TemporaryName, O_CREAT | O_EXCL | O_NOFOLLOW | flags | O_CLOEXEC, mode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// Would the kernel let this process follow the link in folder described
// by link? Asked of the kernel for a link that leads somewhere (opening
// it follows it); for one that leads nowhere, the protected-symlink rule
// as the kernel applies it on creating through the link.
bool MayFollow(int folder, const std::string& name, const struct stat& link) {
  int probe = openat(folder, name.c_str(), O_PATH | O_CLOEXEC);
  if (probe >= 0) {
    close(probe);
    return true;
  }
  if (errno != ENOENT) return false;
  char setting = '0';
  int file = open(PROTECTED_SYMLINKS_SETTING, O_RDONLY | O_CLOEXEC);
  if (file >= 0) {
    if (read(file, &setting, 1) != 1) setting = '0';
    close(file);
  }
  struct stat parent;
  if (setting == '0' || fstat(folder, &parent) != 0) return true;
  bool shared = (parent.st_mode & S_ISVTX) && (parent.st_mode & S_IWOTH);
  if (shared && link.st_uid != geteuid() && link.st_uid != parent.st_uid) {
    errno = EACCES;
    return false;
  }
  return true;
}

std::string LastName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsTemporaryName(const std::string& name) { return name.rfind(TEMPORARY_PREFIX, 0) == 0; }

OutputPlace ResolveOutputPlace(const std::string& output) {
  std::string path = output;
  for (int followed = 0; followed <= MAX_LINKS_FOLLOWED; ++followed) {
    OutputPlace place{-1, FolderOf(path), LastName(path), false, {}};
    if (place.name.empty()) place.name = ".";   // "dir/": the folder itself, refused as one
    place.folder = open(place.folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (place.folder < 0) RefuseSystemError(EXIT_UNREADABLE, output);
    if (fstatat(place.folder, place.name.c_str(), &place.info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) RefuseSystemError(EXIT_UNREADABLE, output);
      return place;
    }
    if (!S_ISLNK(place.info.st_mode)) {
      place.exists = true;
      return place;
    }
    if (!MayFollow(place.folder, place.name, place.info)) RefuseSystemError(EXIT_UNREADABLE, output);
    char buffer[PATH_MAX];
    ssize_t length = readlinkat(place.folder, place.name.c_str(), buffer, sizeof(buffer));
    if (length < 0) RefuseSystemError(EXIT_UNREADABLE, output);
    if (length == 0 || size_t(length) == sizeof(buffer)) RefuseFile(EXIT_UNREADABLE, output, std::strerror(ENAMETOOLONG));
    close(place.folder);
    std::string target(buffer, size_t(length));
    path = target[0] == '/' ? target : JoinPath(place.folderPath, target);
  }
  RefuseFile(EXIT_UNREADABLE, output, std::strerror(ELOOP));
}

OutputPlace TemporaryFilesPlace() {
  const char* folder = std::getenv("TMPDIR");
  std::string path = folder != nullptr && folder[0] != 0 ? folder : "/tmp";
  int descriptor = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) RefuseSystemError(EXIT_UNREADABLE, path);
  return OutputPlace{descriptor, path, "", false, {}};
}

void PrepareSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetRefusalCleanup(RemoveTemporaryOutput);
  for (int number : IGNORED_SIGNALS) signal(number, SIG_IGN);
  struct sigaction handler = {};
  handler.sa_handler = RemoveAndRaise;
  handler.sa_mask = CaughtSignals();
  for (int number = 1; number < NSIG; ++number) {
    if (!sigismember(&handler.sa_mask, number) || WasIgnored(number)) continue;
    sigaction(number, &handler, nullptr);
  }
}

mode_t NewFileMode() { return WithoutUmask(NEW_FILE_MODE); }

std::FILE* CreateTemporaryFile(const OutputPlace& place, mode_t mode, const std::string& shownAs,
                               std::string* readPath) {
  PrepareSignals();
  OpenTemporaryFolder(place.folderPath, shownAs);
  HoldSignals();
  int descriptor = CreateUnnamedFile(O_RDWR);
  if (descriptor >= 0) {
    UnnamedFile = dup(descriptor);
    if (UnnamedFile < 0) RefuseSystemError(EXIT_UNREADABLE, shownAs);
    TemporaryKind = TEMPORARY_UNNAMED;
    char path[64];   // the descriptor kept open: the other goes with the stream
    std::snprintf(path, sizeof(path), DESCRIPTOR_PATH_FORMAT, UnnamedFile);
    *readPath = path;
  } else {
    descriptor = CreateNamedFile(O_RDWR, PRIVATE_FILE_MODE);
    if (descriptor >= 0) TemporaryKind = TEMPORARY_FILE;
    *readPath = TemporaryFolderPath + "/" + TemporaryName;
  }
  ReleaseSignals();
  if (descriptor < 0) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  // The owner and group first: a change of owner clears set-id bits.
  if (place.exists && (place.info.st_uid != geteuid() || place.info.st_gid != getegid())) {
    if (fchown(descriptor, place.info.st_uid, place.info.st_gid) != 0) {
      if (fchown(descriptor, uid_t(-1), place.info.st_gid) != 0) errno = 0;   // kept as far as allowed
    }
  }
  std::FILE* file = fdopen(descriptor, "w+b");
  if (fchmod(descriptor, mode) != 0 || file == nullptr) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  return file;
}

std::string CreateTemporaryFolder(const std::string& folder, const std::string& shownAs) {
  PrepareSignals();
  OpenTemporaryFolder(folder, shownAs);
  HoldSignals();
  bool made = false;
  for (int attempt = 0; attempt < NAME_ATTEMPTS && !made; ++attempt) {
    MakeTemporaryName();
    made = mkdirat(TemporaryFolder, TemporaryName, PRIVATE_FOLDER_MODE) == 0;
    if (!made && errno != EEXIST) break;
  }
  if (made) TemporaryKind = TEMPORARY_FOLDER;
  ReleaseSignals();
  if (!made) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  return JoinPath(folder, TemporaryName);
}

std::FILE* CreateScratchFile(const std::string& shownAs) {
  int descriptor = CreateUnnamedFile(O_RDWR);
  if (descriptor < 0) {
    char saved[sizeof(TemporaryName)];
    std::memcpy(saved, TemporaryName, sizeof(saved));
    HoldSignals();
    descriptor = CreateNamedFile(O_RDWR, PRIVATE_FILE_MODE);
    if (descriptor >= 0) unlinkat(TemporaryFolder, TemporaryName, 0);
    std::memcpy(TemporaryName, saved, sizeof(saved));
    ReleaseSignals();
  }
  std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "w+b");
  if (file == nullptr) RefuseSystemError(EXIT_UNREADABLE, shownAs);
  return file;
}

void MoveTemporaryFileInto(const OutputPlace& place, const std::string& shownAs) {
  HoldSignals();
  bool moved;
  if (TemporaryKind == TEMPORARY_UNNAMED) {
    char path[64];
    std::snprintf(path, sizeof(path), DESCRIPTOR_PATH_FORMAT, UnnamedFile);
    // Straight under the output's name when there is none yet; else under
    // a temporary name, renamed over the output at once.
    moved = !place.exists && linkat(AT_FDCWD, path, place.folder, place.name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    bool linked = false;
    for (int attempt = 0; !moved && !linked && attempt < NAME_ATTEMPTS; ++attempt) {
      MakeTemporaryName();
      linked = linkat(AT_FDCWD, path, TemporaryFolder, TemporaryName, AT_SYMLINK_FOLLOW) == 0;
      if (!linked && errno != EEXIST) break;
    }
    if (linked) {
      moved = renameat(TemporaryFolder, TemporaryName, place.folder, place.name.c_str()) == 0;
      int reason = errno;
      if (!moved) unlinkat(TemporaryFolder, TemporaryName, 0);
      errno = reason;
    }
    if (moved) {
      close(UnnamedFile);
      UnnamedFile = -1;
    }
  } else {
    moved = renameat(TemporaryFolder, TemporaryName, place.folder, place.name.c_str()) == 0;
  }
  if (moved) TemporaryKind = TEMPORARY_NONE;
  int reason = errno;
  ReleaseSignals();
  errno = reason;
  if (!moved || !FlushFolder(place.folderPath)) RefuseSystemError(EXIT_UNREADABLE, shownAs);
}

void DropTemporaryFile() { RemoveTemporaryOutput(); }

void MoveTemporaryFolderInto(const std::string& target) {
  std::string building = JoinPath(TemporaryFolderPath, TemporaryName);
  bool ready = chmod(building.c_str(), WithoutUmask(NEW_FOLDER_MODE)) == 0 && FlushFolder(building);
  HoldSignals();
  bool moved = ready && renameat2(TemporaryFolder, TemporaryName, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
  if (moved) TemporaryKind = TEMPORARY_NONE;
  int reason = errno;
  ReleaseSignals();
  errno = reason;
  if (!moved || !FlushFolder(FolderOf(target))) RefuseSystemError(EXIT_UNREADABLE, target);
}

void RemoveTemporaryOutput() {
  if (TemporaryKind == TEMPORARY_FILE) unlinkat(TemporaryFolder, TemporaryName, 0);
  if (TemporaryKind == TEMPORARY_FOLDER) RemoveEntry(TemporaryFolder, TemporaryName, TEMPORARY_FOLDER_DEPTH);
  if (TemporaryKind == TEMPORARY_UNNAMED) close(UnnamedFile);   // the file goes with its last descriptor
  TemporaryKind = TEMPORARY_NONE;
}

void KeepTemporaryOutput() { TemporaryKind = TEMPORARY_NONE; }

bool FlushFolder(const std::string& folder) {
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  bool flushed = fsync(descriptor) == 0 || errno == EINVAL;
  close(descriptor);
  return flushed;
}
