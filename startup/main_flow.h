// The main flow of one run of the program (main_flow.cpp).
#pragma once

#include "platform/platform.h"

int SfxMain(InstanceHandle instance, char* commandTail);
// Replaces the last component of path (FOLDER_CAPACITY bytes) by its long
// form as the file system spells it; leaves path alone when it is not found.
void ResolveLongName(char* path);
