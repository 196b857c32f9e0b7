// What the terminal benchmarks share: the terminal driver started on a pseudo-terminal of 80x25 with an
// emulator on its other side, CPU time of the running thread, the bytes a terminal is sent read back into the
// emulator, the minimum a step could have sent (the UTF-8 bytes of the cells it changed), and the check that
// the emulator shows exactly the virtual screen.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/cp866.h"
#include "console/screen.h"
#include "console/terminal_driver.h"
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

// A pseudo-terminal of 80x25: its master side in *master and its terminal side in *slave; false when there is
// none to be had.
inline bool open_pty(int* master, int* slave) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) return false;
  *slave = open(ptsname(*master), O_RDWR | O_NOCTTY);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  return *slave >= 0 && ioctl(*master, TIOCSWINSZ, &ws) == 0;
}

// The terminal driver on the terminal side of a pseudo-terminal, ending the process by ProcessExit and
// calling on_wait whenever it waits for a key; null with *error when it cannot start.
inline std::unique_ptr<con::TerminalDriver> start_driver(int slave, const std::string& term,
                                                         std::function<void()> on_wait, std::string* error) {
  con::TerminalConfig cfg;
  cfg.in_fd = cfg.out_fd = slave;
  cfg.term = term;
  cfg.throw_on_end = true;
  cfg.on_wait = std::move(on_wait);
  return con::TerminalDriver::start(cfg, error);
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

// What a run on the pseudo-terminal keeps between steps: the driver and the master side, the next step, the
// bytes and CPU time when the step began, the screen as it was then, and the emulator check's counts.
struct PtyRun {
  con::TerminalDriver* d = nullptr;
  int master = -1;
  std::size_t next = 0;
  bool first = true;  // no step before the first frame
  std::uint64_t bytes_mark = 0;
  double cpu_mark = 0;
  Cells snap{};
  e2e::VtScreen* vt = nullptr;
  int checked = 0, mismatches = 0;
  std::string first_mismatch;

  // Reads back what the terminal was sent and checks it against the virtual screen; `step` names where.
  void check_screen(bool cursor, const std::string& step) {
    drain(master, *vt);
    ++checked;
    std::string where = screen_mismatch(*vt, cursor);
    if (!where.empty() && mismatches++ == 0) first_mismatch = where + " after " + step;
  }
};

}  // namespace bench
