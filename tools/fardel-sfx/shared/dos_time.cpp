// Conversion of file modification times to DOS date and time fields, and
// of the fields back to text. The stub restores each file's time from
// these fields as local time.
#include "tools/fardel-sfx/shared/dos_time.h"

#include <cstdio>

namespace {
constexpr int DOS_FIRST_YEAR = 1980;
constexpr int DOS_LAST_YEAR = 2107;
constexpr int TM_YEAR_BASE = 1900;

// Field positions: date = year - 1980 << 9 | month << 5 | day, time =
// hour << 11 | minute << 5 | seconds / 2.
constexpr int YEAR_SHIFT = 9;
constexpr int MONTH_SHIFT = 5;
constexpr int HOUR_SHIFT = 11;
constexpr int MINUTE_SHIFT = 5;
constexpr unsigned MONTH_MASK = 0x0F;
constexpr unsigned DAY_MASK = 0x1F;
constexpr unsigned MINUTE_MASK = 0x3F;
constexpr unsigned HALF_SECOND_MASK = 0x1F;

uint16_t PackTime(int hour, int minute, int second) {
  return uint16_t((hour << HOUR_SHIFT) | (minute << MINUTE_SHIFT) | (second / 2));
}

uint16_t PackDate(int year, int month, int day) {
  return uint16_t(((year - DOS_FIRST_YEAR) << YEAR_SHIFT) | (month << MONTH_SHIFT) | day);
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

std::string DosTimeText(uint16_t date, uint16_t time) {
  char text[32];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", unsigned(DOS_FIRST_YEAR + (date >> YEAR_SHIFT)),
                (date >> MONTH_SHIFT) & MONTH_MASK, date & DAY_MASK, unsigned(time >> HOUR_SHIFT),
                (time >> MINUTE_SHIFT) & MINUTE_MASK, (time & HALF_SECOND_MASK) * 2);
  return text;
}
