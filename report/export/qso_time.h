// The date and time a contact is exported with: the log's HHMM on the contest date, moved by the offset
// from UTC the log was kept in (date and time together, across midnight, month and year).
#pragma once
#include <chrono>
#include <string>

namespace report {

struct QsoTime {
  std::chrono::year_month_day date;
  int minutes = 0;  // after midnight, 0 to 1439
};

// The UTC date and time of a log time `minutes` after midnight on `date` in a zone `offset_minutes` east of
// UTC.
QsoTime to_utc(std::chrono::year_month_day date, int minutes, int offset_minutes);

// "2024-01-15" with dashes (Cabrillo), "20240115" without (ADIF).
std::string date_text(std::chrono::year_month_day date, bool dashes);

// "1205": HHMM.
std::string time_text(int minutes);

}  // namespace report
