// The dupe rule of check: a contact whose call sign (the whole Call column, trailing blanks aside) stands
// in an earlier contact line less than the window before it. As in the log editor, only the latest earlier
// line with that call is compared, the difference in minutes is taken either way, and there is no wrap at
// midnight; unlike the editor, calls are compared whole, not as a part of the rest of the line.
#pragma once
#include <cstddef>
#include <vector>

#include "logfile/report.h"

namespace report {

inline constexpr int kDefaultDupeWindow = 5;  // minutes

struct Dupe {
  std::size_t line = 0;     // index of the repeating line
  std::size_t earlier = 0;  // index of the latest earlier line with the same call
  int minutes = 0;          // how far apart their times are
};

// The dupes of the contact lines (is_contact) with a call sign, in log order. A line whose Time, or whose
// latest earlier line's Time, is no valid HHMM is compared with nothing. A window of 0 finds none.
std::vector<Dupe> find_dupes(const logfile::Report& report, int window_minutes);

}  // namespace report
