// The terminal driver's output and speed. Runs the whole program in process, with the real terminal driver
// on a pseudo-terminal, through a fixed walk of the menus and reports, for each kind of step, the bytes
// sent to the terminal beside their minimum (the UTF-8 bytes of the cells that changed) and the CPU time
// the step took (program and driver together). Everything sent is also played into a terminal emulator and
// checked against the virtual screen after every step. Then it times the real binary from its start to
// its first complete frame.
//
//   bench_terminal [TERM ...]     (default: xterm-256color xterm linux)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "bench/pty_meter.h"
#include "bench/work_dir.h"
#include "console/screen.h"
#include "console/terminal_driver.h"
#include "logbook/startup.h"
#include "myio1/cells.h"
#include "tests/e2e/harness/menu_screens.h"
#include "tests/e2e/harness/pty_session.h"
#include "tests/e2e/harness/vt_screen.h"

namespace {

using bench::thread_cpu_us;

double wall_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

enum class Kind { kKey, kRepaint, kCell };

struct Step {
  Kind kind;
  std::string keys;   // kKey: the bytes typed
  std::string label;  // the figure it counts towards
  con::Cell cell{};   // kCell: what cell (40, 13) becomes
};

struct Figure {
  int count = 0;
  long bytes = 0, minimum = 0, worst_bytes = 0, worst_minimum = 0;
  double cpu_us = 0;
};

const std::string kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D", kEsc = "\x1b",
                  kEnter = "\r";

std::vector<Step> script() {
  std::vector<Step> s;
  auto key = [&](const std::string& k, const std::string& label) { s.push_back({Kind::kKey, k, label, {}}); };
  s.push_back({Kind::kRepaint, "", "full repaint (resize)", {}});
  s.push_back({Kind::kCell, "", "one changed cell, colour of its neighbours", {'X', 0x17}});
  s.push_back({Kind::kCell, "", "one changed cell, new colour", {'X', 0x4F}});
  key(kDown, "pull-down highlight moves (Up/Down)");
  key(kUp, "pull-down highlight moves (Up/Down)");
  key(kEsc, "pull-down closes (Esc)");
  key(kEnter, "pull-down opens (Enter on the bar)");
  key(kRight, "bar highlight moves, next pull-down opens (Left/Right)");
  for (int i = 0; i < 40; ++i) {  // the Команда pull-down, over to Заявка and back
    for (int k = 0; k < 3; ++k) key(kDown, "pull-down highlight moves (Up/Down)");
    key(kRight, "bar highlight moves, next pull-down opens (Left/Right)");
    key(kLeft, "bar highlight moves, next pull-down opens (Left/Right)");
  }
  key(kRight, "bar highlight moves, next pull-down opens (Left/Right)");  // Заявка
  key(kEnter, "field opens (Enter on the call sign)");
  key("U", "first character typed in a field (clears it)");
  key("A", "character typed in a field");
  key("1", "character typed in a field");
  key("X", "character typed in a field");
  key(kEsc, "field closes (Esc)");
  key(kEsc, "pull-down closes (Esc)");
  key(kRight, "other");  // Отчет, which waits for a key
  key(kRight, "other");
  key(kRight, "other");  // Выход, which waits for a key
  key(kEnter, "other");  // ends the program
  return s;
}

struct Run : bench::PtyRun {
  std::vector<Step> steps;
  double t0 = 0, first_frame_ms = 0;
  long first_frame_bytes = 0, first_frame_min = 0;
  std::map<std::string, Figure> figures;
  std::vector<std::string> order;
  double walk_cpu_us = 0;
  int walk_keys = 0;
};
Run g_run;

long minimum_bytes(const bench::Cells* before, const bench::Cells& after) {
  return bench::changed_cell_bytes(before, after);
}

// The emulator against the virtual screen: every character and both colours.
void check_screen() {
  g_run.check_screen(false, "step " + std::to_string(g_run.next));
}

void record(const std::string& label, long bytes, long minimum, double cpu) {
  if (!g_run.figures.count(label)) g_run.order.push_back(label);
  Figure& f = g_run.figures[label];
  ++f.count;
  f.bytes += bytes;
  f.minimum += minimum;
  f.cpu_us += cpu;
  if (bytes > f.worst_bytes) {
    f.worst_bytes = bytes;
    f.worst_minimum = minimum;
  }
}

// Runs whenever the driver has shown the screen and is about to wait: the step before is complete.
void on_wait() {
  double cpu_in = thread_cpu_us();
  check_screen();
  Run& r = g_run;
  long bytes = static_cast<long>(r.d->bytes_written() - r.bytes_mark);
  long minimum = minimum_bytes(&r.snap, con::screen().cells);
  if (r.first) {
    r.first = false;
    r.first_frame_ms = wall_ms() - r.t0;
    r.first_frame_bytes = bytes;
    r.first_frame_min = minimum;
  } else {
    const Step& done = r.steps[r.next - 1];
    if (done.kind == Kind::kRepaint)
      minimum = minimum_bytes(nullptr, con::screen().cells);  // every cell again
    record(done.label, bytes, minimum, cpu_in - r.cpu_mark);
    if (done.kind == Kind::kKey && done.label != "other") {
      r.walk_cpu_us += cpu_in - r.cpu_mark;
      ++r.walk_keys;
    }
  }
  // Steps that need no key run here, each as a frame of its own.
  while (r.next < r.steps.size() && r.steps[r.next].kind == Kind::kCell) {
    const Step& st = r.steps[r.next++];
    con::Cell& cell = con::screen().at(40, 13);
    con::Cell was = cell;
    auto before = con::screen().cells;
    cell = st.cell;
    std::uint64_t mark = r.d->bytes_written();
    double cpu = thread_cpu_us();
    r.d->show();
    record(st.label, static_cast<long>(r.d->bytes_written() - mark),
           minimum_bytes(&before, con::screen().cells), thread_cpu_us() - cpu);
    check_screen();
    cell = was;
    r.d->show();
    bench::drain(r.master, *r.vt);
  }
  r.snap = con::screen().cells;
  r.bytes_mark = r.d->bytes_written();
  if (r.next < r.steps.size()) {
    const Step& st = r.steps[r.next++];
    if (st.kind == Kind::kRepaint) {
      raise(SIGWINCH);
    } else {
      ssize_t n = write(r.master, st.keys.data(), st.keys.size());
      (void)n;
    }
  } else {
    close(r.master);  // off the script: the terminal goes away and the program ends
    r.master = -1;
  }
  r.cpu_mark = thread_cpu_us();
}

bool run_in_process(const std::string& term) {
  int master = -1, slave = -1;
  if (!bench::open_pty(&master, &slave)) return false;
  e2e::VtScreen vt(80, 25);

  g_run = Run{};
  g_run.master = master;
  g_run.steps = script();
  g_run.vt = &vt;
  myio1::reset_toolkit();
  g_run.t0 = wall_ms();
  std::string error;
  auto d = bench::start_driver(slave, term, on_wait, &error);
  if (!d) {
    std::fprintf(stderr, "cannot start the driver on %s: %s\n", term.c_str(), error.c_str());
    return false;
  }
  g_run.d = d.get();
  g_run.bytes_mark = d->bytes_written();
  int status = -1;
  try {
    char arg0[] = "logbook";
    char* argv[] = {arg0, nullptr};
    logbook::logbook_main(1, argv);
  } catch (const con::ProcessExit& e) {
    status = e.status;
  }
  d.reset();
  if (g_run.master >= 0) close(g_run.master);
  close(slave);

  std::printf("\nTERM=%s, whole program in process (%zu steps, ended with status %d%s)\n", term.c_str(),
              g_run.next, status, g_run.next == g_run.steps.size() && status == 0 ? "" : ": OFF THE SCRIPT");
  std::printf("  first frame: %.2f ms after the driver started, %ld bytes (minimum %ld, %.2fx)\n",
              g_run.first_frame_ms, g_run.first_frame_bytes, g_run.first_frame_min,
              double(g_run.first_frame_bytes) / std::max(1L, g_run.first_frame_min));
  std::printf("  %-56s %5s %9s %9s %6s %8s\n", "step", "count", "bytes", "minimum", "ratio", "cpu us");
  for (const std::string& label : g_run.order) {
    const Figure& f = g_run.figures[label];
    if (label == "other") continue;
    std::printf("  %-56s %5d %9.1f %9.1f %6.2f %8.1f   (worst %ld/%ld)\n", label.c_str(), f.count,
                double(f.bytes) / f.count, double(f.minimum) / f.count,
                double(f.bytes) / std::max(1L, f.minimum), f.cpu_us / f.count, f.worst_bytes,
                f.worst_minimum);
  }
  std::printf("  CPU per key through the menus: %.1f us (%d keys, program and driver)\n",
              g_run.walk_cpu_us / std::max(1, g_run.walk_keys), g_run.walk_keys);
  std::printf("  emulator check: %d of %d frames match the virtual screen%s%s\n",
              g_run.checked - g_run.mismatches, g_run.checked, g_run.mismatches ? "; first mismatch at " : "",
              g_run.first_mismatch.c_str());
  return g_run.mismatches == 0;
}

// The real binary in a pseudo-terminal: from starting it to the terminal showing the whole first screen.
void time_first_frame(const std::string& term) {
  std::vector<double> ms;
  for (int i = 0; i < 7; ++i) {
    e2e::Session s;
    e2e::Options o;
    o.binary = LOGBOOK_BINARY;
    o.term = term;
    auto t = e2e::Clock::now();
    if (!s.start(o)) {
      std::printf("  cannot start %s: %s\n", LOGBOOK_BINARY, s.error().c_str());
      return;
    }
    e2e::Picture want = e2e::menu_screen({});
    if (s.wait_until([&] { return e2e::compare(s.screen(), want).empty(); }, 5000))
      ms.push_back(e2e::ms_since(t));
    s.stop();
  }
  if (ms.empty()) {
    std::printf("  the real binary never showed its first screen\n");
    return;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("  real binary, start to complete first frame: median %.2f ms, best %.2f ms (%zu runs; %s)\n",
              ms[ms.size() / 2], ms.front(), ms.size(), LOGBOOK_BINARY);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> terms;
  for (int i = 1; i < argc; ++i) terms.push_back(argv[i]);
  if (terms.empty()) terms = {"xterm-256color", "xterm", "linux"};
  bench::WorkDir dir("bench_terminal");
  if (!dir.ok()) return 1;
  bool ok = true;
  for (const std::string& t : terms) {
    ok = run_in_process(t) && ok;
    time_first_frame(t);
  }
  return ok ? 0 : 1;
}
