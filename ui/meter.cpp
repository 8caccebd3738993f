// The "Meter" progress control of the main dialog.
#include "startup/startup_state.h"

void RegisterMeterClass(InstanceHandle) {}
