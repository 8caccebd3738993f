// The random source of the encryption headers (see random_source.h).
#include "tools/fardel-sfx/build/random_source.h"

#include <errno.h>
#include <sys/random.h>

#include <cstdio>

#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// getrandom(2) may deliver fewer bytes than asked, or be interrupted.
bool FillFromSystemCall(uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = getrandom(bytes + done, size - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

bool FillFromDevice(uint8_t* bytes, size_t size) {
  std::FILE* device = std::fopen("/dev/urandom", "rb");
  if (device == nullptr) return false;
  bool filled = std::fread(bytes, 1, size, device) == size;
  std::fclose(device);
  return filled;
}

}  // namespace

void FillRandom(uint8_t* bytes, size_t size) {
  if (!FillFromSystemCall(bytes, size) && !FillFromDevice(bytes, size)) {
    Refuse(EXIT_UNREADABLE, "no random bytes from the system for the encryption headers");
  }
}
