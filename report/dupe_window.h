// The dupe rule of check: a contact whose call sign (the whole Call column, trailing blanks aside) stands
// in an earlier contact line less than the window before it. As in the log editor, only the latest earlier
// line with that call is compared, the difference in minutes is taken either way, and there is no wrap at
// midnight; unlike the editor, calls are compared whole, not as a part of the rest of the line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "logfile/report.h"

namespace report {

inline constexpr int kDefaultDupeWindow = 5;  // minutes

struct Dupe {
  std::size_t line = 0;     // index of the repeating line
  std::size_t earlier = 0;  // index of the latest earlier line with the same call
  int minutes = 0;          // how far apart their times are
};

// The rule applied line by line, for a reader that takes each line once.
class DupeWindow {
 public:
  // For a log of up to `lines` lines.
  DupeWindow(std::size_t lines, int window_minutes);

  // The next contact line of the log (is_contact), index i, with its time in minutes when that is a valid
  // HHMM: the dupe it makes, if any. A line with a blank call is passed over; a line whose time, or whose
  // latest earlier line's time, is not valid is compared with nothing. A window of 0 finds none.
  std::optional<Dupe> next_contact(std::size_t i, const logfile::Line& line, std::optional<int> minutes);

 private:
  struct Slot {
    std::uint32_t call = 0;  // the Call column's four bytes; 0 for a free slot (a call has a non-NUL byte)
    std::uint32_t line = 0;
    std::int16_t minutes = -1;  // -1: no valid time
  };
  Slot& slot_of(std::uint32_t call);

  int window_;
  unsigned bits_ = 1;
  std::vector<Slot> slots_;  // open addressing: one allocation a log, not one a call
};

// The dupes of a whole log, in log order.
std::vector<Dupe> find_dupes(const logfile::Report& report, int window_minutes);

}  // namespace report
