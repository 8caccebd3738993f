// The tool's path questions answered by the POSIX calls (see
// file_system.h).
#include "tools/fardel-sfx/shared/file_system.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool ListFolder(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return false;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names->push_back(entry->d_name);
  }
  int failure = errno;   // 0 at the end of the listing
  ::closedir(listing);
  errno = failure;
  return failure == 0;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool ReadSymbolicLink(const std::string& path, std::string* target) {
  char buffer[PATH_MAX];
  ssize_t length = ::readlink(path.c_str(), buffer, sizeof(buffer));
  if (length < 0 || size_t(length) == sizeof(buffer)) return false;   // a full buffer may be cut short
  target->assign(buffer, size_t(length));
  return true;
}

bool RealPath(const std::string& path, std::string* real) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  real->assign(resolved);
  ::free(resolved);
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
