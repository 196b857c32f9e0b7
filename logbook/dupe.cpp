// The duplicate check run when the last character of a call sign has been typed, and the call field's
// keywords: ZEBU switches the check on and off, DUP and a digit sets the window in minutes.
#include "logbook/dupe.h"

#include <cstring>
#include <string_view>

#include "base/ascii.h"
#include "logbook/digits.h"
#include "logfile/dupe_window.h"

namespace logbook {

DupeSettings g_dupe;

namespace {
// Minutes since 00:00 of a time keyed as HHMM; there is no wrap at midnight.
int minutes_of(i16 t) {
  return t / 100 * 60 + t % 100;
}

// The text of a line from `from` to its terminator, at most up to the end of the line's 27 characters.
std::string_view tail(const log_line* l, int from) {
  return std::string_view(l->s + from, strnlen(l->s + from, static_cast<std::size_t>(kLineLen - from)));
}
}  // namespace

DupeFound check(i16 line) {
  // The call sign field as typed, blanks at its end included.
  std::string_view s = tail(g_log.lines[line], txt[2]).substr(0, static_cast<std::size_t>(wid[2] + 1));
  if (s.find("ZEBU") != std::string_view::npos) {
    g_dupe.on = g_dupe.on == 0 ? 1 : 0;
    return {DupeFound::kSwitched};
  }
  if (s.find("DUP") != std::string_view::npos) {
    if (s.size() > 3 && con::is_digit(s[3])) {
      g_dupe.window = static_cast<i16>(s[3] - '0');
      return {DupeFound::kWindow};
    }
    return {};  // a DUP without a digit is not looked up either
  }
  if (g_dupe.on == 0) return {};

  // Only the latest earlier line that holds the call sign is compared in time.
  for (int i = line - 1; i >= 0; --i) {
    if (tail(g_log.lines[i], txt[2]).find(s) == std::string_view::npos) continue;
    long t1 = read_num(g_log.lines[line]->s + txt[1], wid[1] + 1);
    long t2 = read_num(g_log.lines[i]->s + txt[1], wid[1] + 1);
    // The window rule shared with logbook-report's check and judge, the distance the editor's own: the
    // plain difference of the minute counts, with no wrap at midnight.
    if (logfile::in_dupe_window(timed(static_cast<i16>(t1), static_cast<i16>(t2)), g_dupe.window))
      return {DupeFound::kDuplicate, static_cast<i16>(i)};
    return {};
  }
  return {};
}

i16 timed(i16 t1, i16 t2) {
  int m1 = minutes_of(t1);
  int m2 = minutes_of(t2);
  return static_cast<i16>(m1 > m2 ? m1 - m2 : m2 - m1);
}

}  // namespace logbook
