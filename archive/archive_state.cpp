// Storage of the archive walk's shared state (declared, with the meaning
// and owner of each item, in archive_state.h). Kept in one place so that
// every part of the subsystem, and every test, links against the same
// single instances.
#include "archive/archive_state.h"

char OutputPath[OUTPUT_PATH_SIZE];

uint32_t UnzipRunning = 0;
uint32_t FileCount = 0;
