// The host build has no dialogs: the main flow's dialog step runs whatever
// the front end or test installs (nothing by default), and there is no
// meter class to register.
#include "ui/user_interface.h"

static void (*InstalledMainDialog)() = nullptr;

void PosixSetMainDialog(void (*dialog)()) { InstalledMainDialog = dialog; }

void RegisterMeterClass(InstanceHandle) {}

void RunMainDialog() {
  if (InstalledMainDialog != nullptr) InstalledMainDialog();
}
