// What the main flow asks of the user interface: the meter's window class
// and the modal main dialog, inside which every unpacking run happens.
// The stub's are in ui/ (meter.cpp, main_dialog.cpp); the host build has no
// dialogs, and its stand-in (ui/host/user_interface.cpp) runs whatever dialog
// step a front end or test installs.
#pragma once

#include "platform/platform.h"

void RegisterMeterClass(InstanceHandle instance);
void RunMainDialog();

#if !defined(_WIN32)
// Host build: installs the dialog step RunMainDialog runs; null for none.
void PosixSetMainDialog(void (*dialog)());
#endif
