#include "logfile/dupe_window.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "logfile/line_fields.h"

namespace logfile {

DupeWindow::DupeWindow(std::size_t lines, int window_minutes) : window_(window_minutes) {
  while ((std::size_t{1} << bits_) < 4 * lines + 2) ++bits_;
  const std::size_t n = std::size_t{1} << bits_;
  mask_ = n - 1;
  slots_ = std::make_unique_for_overwrite<Slot[]>(n);
  static_assert(std::is_trivially_copyable_v<Slot>);
  std::memset(slots_.get(), 0, n * sizeof(Slot));  // every slot free
}

std::vector<Dupe> find_dupes(const Report& report, int window_minutes) {
  std::vector<Dupe> dupes;
  DupeWindow window(report.lines.size(), window_minutes);
  for (std::size_t i = 0; i < report.lines.size(); ++i) {
    const Line& line = report.lines[i];
    if (!is_contact(line)) continue;
    if (auto d = window.next_contact(i, line, minutes_of_day(field_text(line, 1)))) dupes.push_back(*d);
  }
  return dupes;
}

}  // namespace logfile
