// The duplicate check run when the last character of a call sign has been typed, and the call field's
// keywords: ZEBU switches the check on and off, DUP and a digit sets the window in minutes.
#include "logbook/dupe.h"

#include <cstring>
#include <string_view>

#include "base/ascii.h"
#include "logbook/digits.h"

namespace logbook {

u8 check_f = 0;
i16 dupetime = 5;
i16 dupe_line = -1;

namespace {
// The text of a line from `from` to its terminator, at most up to the end of the line's 27 characters.
std::string_view tail(const log_line* l, int from) {
  return std::string_view(l->s + from, strnlen(l->s + from, static_cast<std::size_t>(kLineLen - from)));
}
}  // namespace

i16 check(i16 line) {
  // The call sign field as typed, blanks at its end included.
  std::string_view s = tail(g_log.lines[line], txt[2]).substr(0, static_cast<std::size_t>(wid[2] + 1));
  if (s.find("ZEBU") != std::string_view::npos) {
    check_f = check_f == 0 ? 1 : 0;
    --g_log.column;
    return 0;
  }
  if (s.find("DUP") != std::string_view::npos) {
    if (s.size() > 3 && con::is_digit(s[3])) {
      dupetime = static_cast<i16>(s[3] - '0');
      --g_log.column;
    }
    return 0;  // a DUP without a digit is not looked up either
  }
  if (check_f == 0) return 0;

  // Only the latest earlier line that holds the call sign is compared in time.
  for (int i = line - 1; i >= 0; --i) {
    if (tail(g_log.lines[i], txt[2]).find(s) == std::string_view::npos) continue;
    long t1 = read_num(g_log.lines[line]->s + txt[1], wid[1] + 1);
    long t2 = read_num(g_log.lines[i]->s + txt[1], wid[1] + 1);
    if (timed(static_cast<i16>(t1), static_cast<i16>(t2)) < dupetime) {
      dupe_line = static_cast<i16>(i);
      g_log.column = 0;
      return 3;
    }
    return 0;
  }
  return 0;
}

i16 timed(i16 t1, i16 t2) {
  // Minutes since 00:00; there is no wrap at midnight.
  int m1 = t1 / 100 * 60 + t1 % 100;
  int m2 = t2 / 100 * 60 + t2 % 100;
  return static_cast<i16>(m1 > m2 ? m1 - m2 : m2 - m1);
}

}  // namespace logbook
