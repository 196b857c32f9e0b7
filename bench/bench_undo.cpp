// The log editor's undo on a 400-line log, in process through the headless console: the CPU time per key
// with the history kept, and the history's memory after 1,000 changes of the smallest kind (typed
// characters) and of the largest (a block over the whole log moved up and down, each move altering every
// line), beside the time to undo them all. Target: the history bounded by 1,000 steps of at most the whole
// log each.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/alloc.h"
#include "console/headless.h"
#include "console/keys.h"
#include "logbook/block.h"
#include "logbook/editor.h"
#include "logbook/log.h"
#include "logbook/scramble_key.h"
#include "logbook/undo.h"
#include "tests/headless/passing_run.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace logbook;

void make_log(int n) {
  for (int i = 0; i < n; ++i) {
    auto* l = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    // Times that differ from line to line, so that a block of Time moved changes every line.
    // Each number taken to its width, so that the compiler sees the line fit (a log holds at most 400).
    const unsigned n1 = static_cast<unsigned>(i + 1) % 1000u, n0 = static_cast<unsigned>(i) % 1000u;
    std::snprintf(l->s, sizeof l->s, "%03u %02u%02u UA%02u 599%03u %03u%03u", n1, (10u + n0 / 60u) % 100u,
                  n0 % 60u, n0 % 100u, n1, n0, n1);
    g_log.lines[g_log.count++] = l;
  }
  g_log.unsaved = 0;
}

std::size_t history_bytes() {
  std::size_t bytes = 0;
  for (const UndoStep& s : g_undo.steps)
    bytes +=
        sizeof s + s.what.capacity() + s.lines.capacity() * sizeof s.lines[0] + (s.block ? sizeof(Block) : 0);
  return bytes;
}

struct Result {
  double us_per_key;
  std::size_t steps, bytes;
  double undo_ms;
};

// Plays `change` keys (the history then full), then as many Ctrl+Z.
Result play(const std::vector<con::u16>& setup, const std::vector<con::u16>& change) {
  std::string err;
  if (!edtest::start_passing_run(&err)) {
    std::fprintf(stderr, "bench_undo: %s\n", err.c_str());
    std::exit(1);
  }
  make_log(400);
  Result r{};
  {
    con::HeadlessDriver d;
    for (con::u16 k : setup) d.key(k);
    for (con::u16 k : change) d.key(k);
    d.key(con::kF10);
    const auto t0 = Clock::now();
    con::run_headless([] { edit(); });
    r.us_per_key = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                   static_cast<double>(setup.size() + change.size() + 1);
  }
  r.steps = g_undo.steps.size();
  r.bytes = history_bytes();
  {
    con::HeadlessDriver d;
    for (std::size_t i = 0; i < r.steps; ++i) d.key(con::kCtrlZ);
    d.key(con::kF10);
    const auto t0 = Clock::now();
    con::run_headless([] { edit(); });
    r.undo_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  free_run_data();
  return r;
}

void print(const char* what, const Result& r) {
  std::printf("  %-40s %7.1f us a key; history %4zu steps, %9zu bytes (%6.1f a step); undo of all %7.1f ms\n",
              what, r.us_per_key, r.steps, r.bytes, r.steps ? static_cast<double>(r.bytes) / r.steps : 0.0,
              r.undo_ms);
}

}  // namespace

int main() {
  std::printf("bench_undo: a log of 400 lines, 1,000 changes kept\n");
  std::vector<con::u16> typed;
  for (int i = 0; i < 1200; ++i) typed.push_back(static_cast<con::u16>('3' + (i / 19) % 6));
  print("typed characters (1,200 keys)", play({}, typed));
  // A block of Time over every line: PgUp to line 1, F4, Down to the last line, F4; then moves.
  std::vector<con::u16> setup = {con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp,
                                 con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp,
                                 con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp,
                                 con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp, con::kPgUp,
                                 con::kPgUp, con::kF4};
  for (int i = 0; i < 399; ++i) setup.push_back(con::kDown);
  setup.push_back(con::kF4);
  std::vector<con::u16> moves;
  for (int i = 0; i < 1200; ++i) moves.push_back(i % 2 == 0 ? con::kCtrlDown : con::kCtrlUp);
  print("block of 400 lines moved (1,200 moves)", play(setup, moves));
  return 0;
}
