// The Browse button: the shell's folder browser, looked up at start-up, so
// the stub imports nothing from the shell. A cancelled or failing browser
// leaves the folder box as it was. The browser's wide form keeps a folder
// whatever the code page can name.
#include <shlobj.h>

#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "platform/win32/wide_text.h"
#include "ui/ui_state.h"

typedef LPITEMIDLIST(WINAPI* BrowseEntry)(LPBROWSEINFOW);
typedef BOOL(WINAPI* PathFromListEntry)(LPCITEMIDLIST, LPWSTR);
typedef HRESULT(WINAPI* ComStartEntry)(LPVOID);
typedef void(WINAPI* ComEndEntry)();
typedef void(WINAPI* ComFreeEntry)(LPVOID);

// The picked folder into the folder box; the browser's list is COM memory.
static void Browse(HWND dialog, ComFreeEntry release) {
  WCHAR displayName[MAX_PATH];
  BROWSEINFOW info = {};
  info.hwndOwner = dialog;
  info.pszDisplayName = displayName;
  info.lpszTitle = ToWideFirst(GetMessageText(MSG_BROWSE_TITLE));
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  LPITEMIDLIST picked = reinterpret_cast<BrowseEntry>(ShellBrowseForFolder)(&info);
  if (picked == nullptr) return;
  if (reinterpret_cast<PathFromListEntry>(ShellGetPathFromIdList)(picked, WideSecond) &&
      FromWideSecond(UnzipFolder, FOLDER_CAPACITY) < FOLDER_CAPACITY) {
    SetItemText(dialog, ID_FOLDER_EDIT, UnzipFolder);
  }
  release(picked);
}

// The browser requires COM on the calling thread. COM's library is loaded
// by its full path, like the shell's, for the time the browser is up; COM
// is ended only after a start that took (S_OK, or S_FALSE when the thread
// had it already).
void BrowseForFolder(HWND dialog) {
  ModuleHandle com = PlatformLoadSystemLibrary("ole32.dll");
  if (com == nullptr) return;
  auto start = reinterpret_cast<ComStartEntry>(PlatformFindEntry(com, "CoInitialize"));
  auto release = reinterpret_cast<ComFreeEntry>(PlatformFindEntry(com, "CoTaskMemFree"));
  if (start != nullptr && release != nullptr) {
    HRESULT started = start(nullptr);
    Browse(dialog, release);
    if (started == S_OK || started == S_FALSE) reinterpret_cast<ComEndEntry>(PlatformFindEntry(com, "CoUninitialize"))();
  }
  PlatformUnloadModule(com);
}
