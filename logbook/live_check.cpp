#include "logbook/live_check.h"

#include <cstring>

#include "base/cp866.h"
#include "logbook/status_line.h"

namespace logbook {

logfile::Line checked_line(i16 n) {
  logfile::Line line;
  std::memcpy(line.text.data(), g_log.lines[n]->s, logfile::kLineLen);
  for (char& c : line.text)
    if (c == '\0') c = ' ';
  return line;
}

std::optional<logfile::LineFinding> first_finding(i16 n) {
  if (n < 0 || n >= g_log.count) return std::nullopt;
  const logfile::Line line = checked_line(n);
  std::optional<logfile::Line> before;
  if (n > 0) before = checked_line(static_cast<i16>(n - 1));
  for (logfile::LineFinding& f :
       logfile::check_line(static_cast<std::size_t>(n), line, before ? &*before : nullptr)) {
    if (f.fault == logfile::LineFault::empty_line || f.fault == logfile::LineFault::keyword_line) continue;
    return std::move(f);
  }
  return std::nullopt;
}

void check_left_line(i16 n) {
  if (std::optional<logfile::LineFinding> f = first_finding(n))
    note_line_finding(n, con::utf8_to_cp866(f->note), f->fault == logfile::LineFault::relay_broken);
}

}  // namespace logbook
