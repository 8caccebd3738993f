// Conversion of file modification times to DOS date and time fields. The
// stub restores each file's time from these fields as local time.
#include "tools/fardel-sfx/dos_time.h"

namespace {
constexpr int DOS_FIRST_YEAR = 1980;
constexpr int DOS_LAST_YEAR = 2107;
constexpr int TM_YEAR_BASE = 1900;

uint16_t PackTime(int hour, int minute, int second) {
  return uint16_t((hour << 11) | (minute << 5) | (second / 2));
}

uint16_t PackDate(int year, int month, int day) {
  return uint16_t(((year - DOS_FIRST_YEAR) << 9) | (month << 5) | day);
}
}  // namespace

DosDateTime ToDosDateTime(std::time_t moment) {
  std::tm local{};
  if (!localtime_r(&moment, &local)) return {PackTime(0, 0, 0), PackDate(DOS_FIRST_YEAR, 1, 1)};
  int year = local.tm_year + TM_YEAR_BASE;
  if (year < DOS_FIRST_YEAR) return {PackTime(0, 0, 0), PackDate(DOS_FIRST_YEAR, 1, 1)};
  if (year > DOS_LAST_YEAR) return {PackTime(23, 59, 58), PackDate(DOS_LAST_YEAR, 12, 31)};
  int second = local.tm_sec > 59 ? 59 : local.tm_sec;   // a leap second
  return {PackTime(local.tm_hour, local.tm_min, second),
          PackDate(year, local.tm_mon + 1, local.tm_mday)};
}
