// Both dialogs are built from in-memory templates (the main one from entry
// 51 of the message table, the password prompt from its unpacked block).
// The system is handed a copy in a movable, zero-filled global block of
// its own, released when the dialog has ended. The dialogs are Unicode
// windows, so the texts they show and take keep every character.
#include "common/process_state.h"
#include "ui/ui_state.h"

INT_PTR RunTemplateDialog(const void* source, uint32_t size, HWND owner, DLGPROC procedure) {
  void* block = PlatformGlobalAllocMovable(size);
  if (block == nullptr) return 0;
  memcpy(block, source, size);
  INT_PTR result = DialogBoxIndirectParamW(static_cast<HINSTANCE>(ProgramInstance),
                                           static_cast<LPCDLGTEMPLATEW>(block), owner, procedure, 0);
  PlatformGlobalFree(block);
  return result;
}
