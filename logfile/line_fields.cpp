#include "logfile/line_fields.h"

#include "console/ascii.h"

namespace logfile {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!con::is_digit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::optional<int> digits_value(std::string_view s) {
  if (!all_digits(s) || s.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::optional<int> minutes_of_day(std::string_view hhmm) {
  if (hhmm.size() != 4) return std::nullopt;
  auto hh = digits_value(hhmm.substr(0, 2));
  auto mm = digits_value(hhmm.substr(2, 2));
  if (!hh || !mm || *hh > 23 || *mm > 59) return std::nullopt;
  return *hh * 60 + *mm;
}

bool is_empty_line(const Line& line) {
  return !is_contact(line) && trim_right(field_text(line, 2)) == "R";
}

}  // namespace logfile
