#include "report/export/qso_time.h"

#include <cstdio>

namespace report {

QsoTime to_utc(std::chrono::year_month_day date, int minutes, int offset_minutes) {
  using namespace std::chrono;
  int total = minutes - offset_minutes;
  int day_shift = total >= 0 ? total / 1440 : -((1439 - total) / 1440);
  sys_days day = sys_days(date) + days(day_shift);
  return {year_month_day(day), total - day_shift * 1440};
}

std::string date_text(std::chrono::year_month_day date, bool dashes) {
  char buf[16];
  std::snprintf(buf, sizeof buf, dashes ? "%04d-%02u-%02u" : "%04d%02u%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buf;
}

std::string time_text(int minutes) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d%02d", minutes / 60 % 100, minutes % 60);
  return buf;
}

}  // namespace report
