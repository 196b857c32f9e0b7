// Reading the fields of a log line: the digit columns and the time of day as numbers, and which kind of
// line one that is no contact is. One home for these rules, for every reader of a report.
#pragma once
#include <optional>
#include <string_view>

#include "logfile/report.h"

namespace logfile {

// True when s is all ASCII digits (and not empty).
bool all_digits(std::string_view s);

// The decimal value of a field of at most nine digits; nullopt for anything else.
std::optional<int> digits_value(std::string_view s);

// Minutes after midnight of a Time field HHMM (HH 00-23, MM 00-59); nullopt for anything else.
std::optional<int> minutes_of_day(std::string_view hhmm);

// Of the lines that are no contact (is_contact false), the empty line that Enter leaves (Call "R"); the
// others are keyword lines.
bool is_empty_line(const Line& line);

}  // namespace logfile
