// Keying a 400-line log in the log editor through the real terminal driver, in process, on a
// pseudo-terminal. Reports CPU time per key (editor and driver together) and the bytes sent to the
// terminal per typed character and per Enter, beside their minimum (the UTF-8 bytes of the cells that
// changed). Everything sent is played into a terminal emulator and checked against the virtual screen.
//
//   bench_editor_keys [TERM]     (default: xterm-256color)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "bench/pty_meter.h"
#include "bench/work_dir.h"
#include "console/alloc.h"
#include "console/screen.h"
#include "console/terminal_driver.h"
#include "logbook/dupe.h"
#include "logbook/editor.h"
#include "logbook/entry.h"
#include "logbook/log.h"
#include "logbook/scramble_key.h"
#include "logbook/startup.h"
#include "logbook/team.h"
#include "myio1/cells.h"
#include "tests/e2e/harness/vt_screen.h"
#include "tests/headless/passing_run.h"

namespace {

using bench::thread_cpu_us;

enum class Kind { kOpen, kChar, kEnter, kLeave };

struct Key {
  std::string bytes;
  Kind kind;
};

struct Figure {
  explicit Figure(const char* n) : name(n) {}
  const char* name;
  int count = 0;
  long bytes = 0, minimum = 0, worst = 0, worst_min = 0;
  double cpu = 0, worst_cpu = 0;
  std::vector<double> cpus;
};

// 400 lines: the first one the editor creates, then for each line the last digit of the time, the three
// characters of the call after its "R", six digits received, and Enter for the next line.
std::vector<Key> script() {
  std::vector<Key> keys;
  keys.push_back({"y", Kind::kOpen});  // " Create a new file ? "
  const char* alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < 400; ++i) {
    std::string k;
    k += static_cast<char>('0' + i % 10);
    k += alnum[i / 36 % 26];
    k += alnum[i % 36];
    k += alnum[(i * 7) % 26];
    char recv[8];
    std::snprintf(recv, sizeof recv, "599%03d", i % 1000);
    k += recv;
    for (char c : k) keys.push_back({std::string(1, c), Kind::kChar});
    if (i < 399) keys.push_back({"\r", Kind::kEnter});
  }
  keys.push_back({"\x1b[21~", Kind::kLeave});  // F10
  return keys;
}

struct Run : bench::PtyRun {
  std::vector<Key> keys;
  Figure typed{"typed character"}, enter{"Enter (new line, the rows above move)"}, all{"every key"};
};
Run g;

void add(Figure& f, long bytes, long minimum, double cpu) {
  ++f.count;
  f.bytes += bytes;
  f.minimum += minimum;
  f.cpu += cpu;
  f.cpus.push_back(cpu);
  if (bytes > f.worst) {
    f.worst = bytes;
    f.worst_min = minimum;
  }
  f.worst_cpu = std::max(f.worst_cpu, cpu);
}

void on_wait() {
  double cpu_in = thread_cpu_us();
  long bytes = static_cast<long>(g.d->bytes_written() - g.bytes_mark);
  const auto& now = con::screen().cells;
  long minimum = bench::changed_cell_bytes(&g.snap, now);
  if (g.first) {
    g.first = false;
  } else {
    Kind k = g.keys[g.next - 1].kind;
    if (k == Kind::kChar) add(g.typed, bytes, minimum, cpu_in - g.cpu_mark);
    if (k == Kind::kEnter) add(g.enter, bytes, minimum, cpu_in - g.cpu_mark);
    if (k == Kind::kChar || k == Kind::kEnter) add(g.all, bytes, minimum, cpu_in - g.cpu_mark);
  }
  g.check_screen(true, "key " + std::to_string(g.next));
  g.snap = now;
  g.bytes_mark = g.d->bytes_written();
  if (g.next < g.keys.size()) {
    const std::string& b = g.keys[g.next++].bytes;
    ssize_t n = write(g.master, b.data(), b.size());
    (void)n;
  } else {
    close(g.master);  // off the script: the terminal goes away and the editor ends
    g.master = -1;
  }
  g.cpu_mark = thread_cpu_us();
}

void report(const Figure& f, bool bytes_too) {
  std::vector<double> c = f.cpus;
  std::sort(c.begin(), c.end());
  double median = c.empty() ? 0 : c[c.size() / 2];
  double p99 = c.empty() ? 0 : c[c.size() * 99 / 100];
  std::printf("  %-40s %5d  cpu us: mean %6.1f median %6.1f p99 %6.1f worst %7.1f", f.name, f.count,
              f.cpu / std::max(1, f.count), median, p99, f.worst_cpu);
  if (bytes_too)
    std::printf("  bytes: mean %6.1f (minimum %6.1f, %.2fx) worst %ld (minimum %ld)",
                double(f.bytes) / f.count, double(f.minimum) / f.count,
                double(f.bytes) / std::max(1L, f.minimum), f.worst, f.worst_min);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string term = argc > 1 ? argv[1] : "xterm-256color";
  bench::WorkDir dir("bench_editor_keys");
  int master = -1, slave = -1;
  if (!dir.ok() || !bench::open_pty(&master, &slave)) return 1;
  e2e::VtScreen vt(80, 25);
  g.master = master;
  g.keys = script();
  g.vt = &vt;

  std::string error;
  auto d = bench::start_driver(slave, term, on_wait, &error);
  if (!d) {
    std::fprintf(stderr, "cannot start the driver on %s: %s\n", term.c_str(), error.c_str());
    return 1;
  }
  g.d = d.get();
  if (!edtest::start_passing_run(&error)) {
    std::fprintf(stderr, "cannot set up the run: %s\n", error.c_str());
    return 1;
  }
  logbook::fill_entry_fields();
  int result = -100;
  try {
    result = logbook::edit();
  } catch (const con::ProcessExit& e) {
    std::printf("the editor ended the process with status %d\n", e.status);
  }
  d.reset();
  if (g.master >= 0) close(g.master);
  close(slave);

  std::printf("TERM=%s: %d lines keyed, %zu of %zu keys, editor returned %d\n", term.c_str(),
              logbook::g_log.count, g.next, g.keys.size(), result);
  report(g.typed, true);
  report(g.enter, true);
  report(g.all, false);
  std::printf("  emulator check: %d of %d frames match the virtual screen%s%s\n", g.checked - g.mismatches,
              g.checked, g.mismatches ? "; first mismatch: " : "", g.first_mismatch.c_str());
  logbook::allfree(logbook::kMaxLines);
  return g.mismatches == 0 && logbook::g_log.count == 400 ? 0 : 1;
}
