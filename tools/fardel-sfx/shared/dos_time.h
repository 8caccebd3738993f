// File times in the DOS form that ZIP headers carry: local time, two-second
// steps, years 1980 to 2107.
#pragma once

#include <stdint.h>

#include <ctime>
#include <string>

struct DosDateTime {
  uint16_t time;   // hours << 11 | minutes << 5 | seconds / 2
  uint16_t date;   // (year - 1980) << 9 | month << 5 | day
};

// The local time of moment; moments outside the DOS years are clamped to
// the first or last DOS moment.
DosDateTime ToDosDateTime(std::time_t moment);

// The fields as "YYYY-MM-DD HH:MM:SS", decoded as they are (no checks).
std::string DosTimeText(uint16_t date, uint16_t time);
