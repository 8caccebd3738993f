// Host message boxes and dialog controls. There is no window system: boxes
// go to the handler the front end installs (terminal prompts in the tool, a
// scripted queue in tests), the thread's message queue is empty unless a
// test installs a source of messages, the tick count is the monotonic
// clock's unless a test installs a clock of its own, and the unpacking
// run's control updates go to an optional observer. A box, a source or an observer may
// wait on the world outside, so each ends the folder layer's walk down a
// path (known_folder.cpp).
#include <time.h>

#include "platform/platform.h"
#include "platform/posix/posix_state.h"

MessageBoxHandler InstalledMessageBoxHandler = nullptr;
ItemMessageHandler InstalledItemMessageHandler = nullptr;
static MessageSource InstalledMessageSource = nullptr;
static TickSource InstalledTickSource = nullptr;

void PosixSetMessageBoxHandler(MessageBoxHandler handler) { InstalledMessageBoxHandler = handler; }
void PosixSetItemMessageHandler(ItemMessageHandler handler) { InstalledItemMessageHandler = handler; }
void PosixSetMessageSource(MessageSource source) { InstalledMessageSource = source; }
void PosixSetTickSource(TickSource source) { InstalledTickSource = source; }

int PlatformMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  EndFolderWalk();
  if (InstalledMessageBoxHandler == nullptr) return 0;
  return InstalledMessageBoxHandler(owner, text, caption, type);
}

int PlatformPeekMessage(PendingMessage* pending) {
  if (InstalledMessageSource == nullptr) return 0;
  EndFolderWalk();
  return InstalledMessageSource(pending);
}
void PlatformDispatchMessage(PendingMessage*) {}

constexpr uint64_t NANOSECONDS_PER_MILLISECOND = 1000000;
constexpr uint64_t MILLISECONDS_PER_SECOND = 1000;

// Cut to 32 bits, as the system's count wraps.
uint32_t PlatformTickCount() {
  if (InstalledTickSource != nullptr) return InstalledTickSource();
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * MILLISECONDS_PER_SECOND +
                          static_cast<uint64_t>(now.tv_nsec) / NANOSECONDS_PER_MILLISECOND;
  return static_cast<uint32_t>(milliseconds);
}
WindowHandle PlatformParentWindow(WindowHandle) { return nullptr; }

uint32_t PlatformSendItemMessage(WindowHandle, int item, uint32_t message, uint32_t wParam, uint32_t) {
  EndFolderWalk();
  if (InstalledItemMessageHandler != nullptr) InstalledItemMessageHandler(item, message, wParam, nullptr);
  return 0;
}

void PlatformInvalidateItem(WindowHandle, int) {}
void PlatformUpdateWindow(WindowHandle) {}

void PlatformSetItemText(WindowHandle, int item, const char* text) {
  EndFolderWalk();
  if (InstalledItemMessageHandler != nullptr) InstalledItemMessageHandler(item, 0, 0, text);
}
