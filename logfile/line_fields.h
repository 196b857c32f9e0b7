// Reading the fields of a log line: the digit columns and the time of day as numbers, and which kind of
// line one that is no contact is. One home for these rules, for every reader of a report; inline, as
// check runs them on every line of every file.
#pragma once
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "logfile/report.h"

namespace logfile {

// True when s is all ASCII digits (and not empty).
inline bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!con::is_digit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The decimal value of a field of at most nine digits; nullopt for anything else.
inline std::optional<int> digits_value(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (!con::is_digit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A time of day in range: HH 00-23, MM 00-59. The one home of the rule, written without a branch, as the
// codec and check run it for every line.
constexpr bool valid_clock(unsigned hh, unsigned mm) {
  return (hh <= 23) & (mm <= 59);
}

// Minutes after midnight of HH and MM, or nullopt when they are no time of day.
constexpr std::optional<int> clock_minutes(int hh, int mm) {
  if (hh < 0 || mm < 0 || !valid_clock(static_cast<unsigned>(hh), static_cast<unsigned>(mm)))
    return std::nullopt;
  return hh * 60 + mm;
}

// Minutes after midnight of a Time field HHMM; nullopt for anything else.
inline std::optional<int> minutes_of_day(std::string_view hhmm) {
  if (hhmm.size() != 4) return std::nullopt;
  std::optional<int> v = digits_value(hhmm);
  return v ? clock_minutes(*v / 100, *v % 100) : std::nullopt;
}

// Of the lines that are no contact (is_contact false), the empty line that Enter leaves (Call "R"); the
// others are keyword lines.
inline bool is_empty_line(const Line& line) {
  return !is_contact(line) && trim_right(field_text(line, 2)) == "R";
}

}  // namespace logfile
