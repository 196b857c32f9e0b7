// What the terminal benchmarks share: CPU time of the running thread, the bytes a terminal is sent read back
// into an emulator, the minimum a step could have sent (the UTF-8 bytes of the cells it changed), and the
// check that the emulator shows exactly the virtual screen.
#pragma once
#include <poll.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <string>
#include <string_view>

#include "console/cp866.h"
#include "console/screen.h"
#include "tests/e2e/harness/vt_screen.h"

namespace bench {

using Cells = std::array<con::Cell, con::kCols * con::kRows>;

inline double thread_cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Feeds everything the terminal has been sent so far into the emulator, without waiting.
inline void drain(int master, e2e::VtScreen& vt) {
  char buf[65536];
  for (;;) {
    pollfd pf{master, POLLIN, 0};
    if (poll(&pf, 1, 0) <= 0) return;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return;
    vt.feed(std::string_view(buf, static_cast<std::size_t>(n)));
  }
}

// The UTF-8 bytes of the cells that differ; with no `before`, of every cell.
inline long changed_cell_bytes(const Cells* before, const Cells& after) {
  long m = 0;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (!before || !((*before)[i] == after[i]))
      m += static_cast<long>(con::cp866_glyph_utf8(after[i].ch).size());
  return m;
}

// Where the emulator first differs from the virtual screen (every character and both colours, and with
// `cursor` its visibility and place), or "" when it shows the same.
inline std::string screen_mismatch(const e2e::VtScreen& vt, bool cursor) {
  const con::Screen& s = con::screen();
  for (int y = 1; y <= con::kRows; ++y)
    for (int x = 1; x <= con::kCols; ++x) {
      const con::Cell c = s.at(x, y);
      e2e::Cell v = vt.cell(x, y);
      int code = c.ch == 0 ? ' ' : c.ch;
      if (v.code != code || v.fg != (c.attr & 15) || v.bg != (c.attr >> 4))
        return "cell (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  if (!cursor) return "";
  bool vis = vt.cursor_visible();
  if (vis != s.cursor_visible() || (vis && (vt.cursor_col() != s.cur_x || vt.cursor_row() != s.cur_y)))
    return "cursor";
  return "";
}

}  // namespace bench
