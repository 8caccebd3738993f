// The main flow of one run of the program (main_flow.cpp).
#pragma once

#include <stdint.h>

#include "platform/platform.h"

int SfxMain(InstanceHandle instance, char* commandTail);
// The start-up steps before the envelope is opened, in the program's
// order: the library search and the common controls, the cursors and the
// instance, the quiet error mode, the shell's version and folder browser,
// the text blocks (title, info text, message buffer), and the program's
// own path (PlatformModuleFileName) in its long form.
void PrepareProgram(InstanceHandle instance);
// The run modes the header's flags set once the envelope is open, before
// the command line: SFX_FLAG_OVERWRITE and SFX_FLAG_PASSWORD.
void TakeHeaderModes(uint32_t flags);
// Replaces the last component of path (FOLDER_CAPACITY bytes) by its long
// form as the file system spells it; leaves path alone when it is not found.
void ResolveLongName(char* path);
