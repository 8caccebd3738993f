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

typedef HRESULT(WINAPI* GetMallocEntry)(IMalloc**);
typedef LPITEMIDLIST(WINAPI* BrowseEntry)(LPBROWSEINFOW);
typedef BOOL(WINAPI* PathFromListEntry)(LPCITEMIDLIST, LPWSTR);

void BrowseForFolder(HWND dialog) {
  IMalloc* allocator = nullptr;
  if (reinterpret_cast<GetMallocEntry>(ShellGetMalloc)(&allocator) != 0) return;
  WCHAR displayName[MAX_PATH];
  BROWSEINFOW info = {};
  info.hwndOwner = dialog;
  info.pszDisplayName = displayName;
  info.lpszTitle = ToWide(GetMessageText(MSG_BROWSE_TITLE), WideFirst);
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  LPITEMIDLIST picked = reinterpret_cast<BrowseEntry>(ShellBrowseForFolder)(&info);
  if (picked != nullptr) {
    if (reinterpret_cast<PathFromListEntry>(ShellGetPathFromIdList)(picked, WideSecond) &&
        FromWide(WideSecond, UnzipFolder, FOLDER_CAPACITY) < FOLDER_CAPACITY) {
      SetItemText(dialog, ID_FOLDER_EDIT, UnzipFolder);
    }
    allocator->Free(picked);
  }
  allocator->Release();
}
