// Judging a simulated contest of 400 lines a team at 100, 1,000 and 3,000 teams, the reports' bytes made
// with the codec beforehand and the faults of keyed-in logs in them. Each run is timed in a child process
// of its own, as the command runs once: decoding the reports, judging them (every line's class, the clocks,
// the tallies and the ranking), and writing the results' texts (the ranking as text and CSV, the page,
// every team's UBN report). Targets: judging 1,000 teams in at most 0.15 s on one core, and the judging's
// time per contact line at 100, 1,000 and 3,000 teams within 1.3 times of each other. Also reported: the
// heap in use at the judging's peak (the decoded reports, the matching's working set and the results) per
// contact line.
//
// With --beside BINARY (another build of this benchmark, such as one built before a change), that build runs
// first and its figure for judging 1,000 teams is printed beside this one's, with their ratio (target within
// 1.2x).
//
// Then the whole command as a judge runs it, the real binary on report files in a directory under /tmp, its
// --out holding the results of an earlier run, against its floor: reading the same report files, removing
// an old results set (rm -rf) and copying the new one (cp -r). Target: within 1.5 times of the floor at 1,000
// and at 3,000 teams, the floor taken with the judging in process (which no run can skip); the wall, user
// and kernel times of each are printed, the ratio against the files alone, and the ratio with a flush of the
// file system added to the floor (the command flushes the new set once before it swaps it in).
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bench/work_dir.h"
#include "logfile/codec.h"
#include "logfile/key.h"
#include "report/judge/csv.h"
#include "report/judge/html.h"
#include "report/judge/score.h"
#include "report/judge/text.h"
#include "report/judge/ubn.h"
#include "tests/report/contest_sim.h"

extern char** environ;

// The heap in use and its peak, counted by the replaced operator new and delete (not under a sanitizer,
// which brings its own).
#if defined(__SANITIZE_ADDRESS__)
#define BENCH_COUNTS_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BENCH_COUNTS_HEAP 0
#endif
#endif
#ifndef BENCH_COUNTS_HEAP
#define BENCH_COUNTS_HEAP 1
#endif

namespace heap {
std::size_t in_use = 0, peak = 0;  // one thread
}  // namespace heap

#if BENCH_COUNTS_HEAP
// The replaced operators take their memory from malloc and give it back with free: GCC, seeing both
// inlined, takes that for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  heap::in_use += malloc_usable_size(p);
  heap::peak = std::max(heap::peak, heap::in_use);
  return p;
}
void* operator new[](std::size_t n) {
  return operator new(n);
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  heap::in_use -= malloc_usable_size(p);
  std::free(p);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  operator delete(p);
}
#endif

namespace {

using namespace report::judge;
using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  long contacts = 0;
  double decode = 0, judge = 0, write = 0;
  std::size_t peak_bytes = 0;  // heap in use at the judging's peak, above what was in use before decoding
  double total() const { return decode + judge + write; }
};

// One run as the command makes it: the reports decoded, judged and written out as text.
Figures judge_once(const std::vector<std::string>& files, const logfile::Key& key) {
  Figures f;
  const std::size_t before = heap::in_use;
  std::vector<Team> teams;
  teams.reserve(files.size());
  f.decode = seconds([&] {
    for (const std::string& bytes : files) {
      logfile::Decoded d = logfile::decode(bytes, key);
      Team t;
      t.call = std::string(logfile::team_call(d.report));
      t.file = t.call + ".log";
      t.report = std::move(d.report);
      teams.push_back(std::move(t));
    }
  });
  Results results;
  Options options;
  heap::peak = heap::in_use;
  f.judge = seconds([&] { results = judge(teams, options); });
  f.peak_bytes = heap::peak - before;
  std::size_t bytes = 0;
  f.write = seconds([&] {
    bytes += results_text(teams, results, options).size();
    bytes += results_csv(teams, results).size();
    bytes += results_html(teams, results, options).size();
    const UbnIndex index = ubn_index(teams, results);
    for (std::size_t t = 0; t < teams.size(); ++t)
      bytes += ubn_text(teams, results, static_cast<int>(t), options, index).size();
  });
  if (bytes == 0) std::abort();
  f.contacts = results.total.lines;
  return f;
}

// The report files of a simulated contest of that many teams, as each team's call sign and bytes.
std::vector<std::pair<std::string, std::string>> contest_reports(int stations, const logfile::Key& key) {
  contest_sim::Setup setup;
  setup.stations = stations;
  setup.lines = 400;
  setup.ghosts = stations / 50;
  contest_sim::Contest contest = contest_sim::simulate(setup);
  contest_sim::Faults faults;
  faults.per_kind = stations / 40;
  faults.withheld = stations / 50;
  contest_sim::Faulted faulted = contest_sim::inject(contest, stations, faults, 1);
  std::vector<std::pair<std::string, std::string>> files;
  for (std::size_t s = 0; s < contest.calls.size(); ++s)
    if (faulted.sends[s] && static_cast<int>(s) != faulted.other_key)
      files.emplace_back(
          contest.calls[s],
          logfile::encode(contest_sim::report_of(contest.calls[s], faulted.copies[s].lines, 400, 1), key)
              .bytes);
  return files;
}

Figures run(int stations, int repeats) {
  const logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  std::vector<std::string> files;
  for (auto& [call, bytes] : contest_reports(stations, key)) files.push_back(std::move(bytes));

  std::vector<double> decode, judging, write;
  Figures f;
  for (int r = 0; r < repeats; ++r) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) {
      ::close(fds[0]);
      Figures one = judge_once(files, key);
      if (::write(fds[1], &one, sizeof one) != static_cast<ssize_t>(sizeof one)) ::_exit(1);
      ::_exit(0);
    }
    ::close(fds[1]);
    Figures one;
    bool got = ::read(fds[0], &one, sizeof one) == static_cast<ssize_t>(sizeof one);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    decode.push_back(one.decode);
    judging.push_back(one.judge);
    write.push_back(one.write);
    f.contacts = one.contacts;
    f.peak_bytes = one.peak_bytes;
  }
  f.decode = median(decode);
  f.judge = median(judging);
  f.write = median(write);
  return f;
}

void print(int stations, const Figures& f) {
  std::printf(
      "%5d teams, %7ld contact lines: decode %7.1f ms, judge %7.1f ms, write %7.1f ms;"
      " judge %.0f ns per line",
      stations, f.contacts, f.decode * 1e3, f.judge * 1e3, f.write * 1e3,
      f.judge * 1e9 / static_cast<double>(f.contacts));
  if (BENCH_COUNTS_HEAP)
    std::printf(", %.0f bytes per line at the judging's peak",
                static_cast<double>(f.peak_bytes) / f.contacts);
  std::printf("\n");
}

// The whole command and its floor.

struct Times {
  double wall = 0, user = 0, kernel = 0;
};

double of(const timeval& tv) {
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
}

// Runs a program to its end, with its output thrown away; aborts unless it exits with 0.
Times spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto t0 = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage use{};
  if (::wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::abort();
  }
  return {std::chrono::duration<double>(Clock::now() - t0).count(), of(use.ru_utime), of(use.ru_stime)};
}

// Reads every report file whole, as the judge must: the floor's first part.
Times read_all(const std::vector<std::string>& paths) {
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  auto t0 = Clock::now();
  std::vector<char> buf(1 << 16);
  std::size_t total = 0;
  for (const std::string& p : paths) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(fd);
  }
  Times t{std::chrono::duration<double>(Clock::now() - t0).count(), 0, 0};
  ::getrusage(RUSAGE_SELF, &after);
  t.user = of(after.ru_utime) - of(before.ru_utime);
  t.kernel = of(after.ru_stime) - of(before.ru_stime);
  if (total == 0) std::abort();
  return t;
}

Times operator+(Times a, const Times& b) {
  return {a.wall + b.wall, a.user + b.user, a.kernel + b.kernel};
}

Times median_of(std::vector<Times> v) {
  std::sort(v.begin(), v.end(), [](const Times& a, const Times& b) { return a.wall < b.wall; });
  return v[v.size() / 2];
}

struct Whole {
  Times command, floor;
  Times flush;      // sync -f after the copy: what the command's one flush before its swap costs
  double work = 0;  // the judging in process: decoding, matching, the results' texts
  double ratio() const { return command.wall / floor.wall; }
  double ratio_with_work() const { return command.wall / (floor.wall + work); }
  double ratio_with_flush() const { return command.wall / (floor.wall + work + flush.wall); }
};

// The judge run on the files of a directory whose --out holds an earlier run's results, against reading
// the files, rm -rf of an old results set and cp -r of the new one. Medians of `repeats` runs each.
Whole whole_command(int stations, int repeats, double work) {
  bench::WorkDir dir("bench_judge");
  if (!dir.ok()) std::abort();
  const logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  if (::mkdir("reports", 0755) != 0) std::abort();
  std::vector<std::string> paths;
  for (const auto& [call, bytes] : contest_reports(stations, key)) {
    paths.push_back("reports/" + call + ".log");
    int fd = ::open(paths.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fd);
  }
  const std::vector<std::string> judge = {LOGBOOK_REPORT_BINARY, "judge", "--out", "out", "reports"};
  spawn(judge);  // the results of an earlier run, which each timed run replaces
  std::vector<Times> command, floor, flush;
  for (int r = 0; r < repeats; ++r) {
    command.push_back(spawn(judge));
    spawn({"/bin/cp", "-r", "out", "old"});
    Times f = read_all(paths);
    f = f + spawn({"/bin/rm", "-rf", "old"});
    f = f + spawn({"/bin/cp", "-r", "out", "copy"});
    floor.push_back(f);
    flush.push_back(spawn({"/bin/sync", "-f", "copy"}));
    spawn({"/bin/rm", "-rf", "copy"});
  }
  return {median_of(command), median_of(floor), median_of(flush), work};
}

void print(int stations, const Whole& w) {
  std::printf(
      "%5d teams, whole command: %7.1f ms wall (user %6.1f, kernel %6.1f); floor (read, rm -rf, cp -r): "
      "%7.1f ms wall (user %6.1f, kernel %6.1f), %.2fx; with the judging in process (%.1f ms): %.2fx; and "
      "with a flush (sync -f, %.1f ms): %.2fx\n",
      stations, w.command.wall * 1e3, w.command.user * 1e3, w.command.kernel * 1e3, w.floor.wall * 1e3,
      w.floor.user * 1e3, w.floor.kernel * 1e3, w.ratio(), w.work * 1e3, w.ratio_with_work(),
      w.flush.wall * 1e3, w.ratio_with_flush());
}

}  // namespace

// The judging of 1,000 teams in process as another build of this benchmark reports it, run first and whole
// (its own contest, of the faults it knew), for a figure beside this one's from the same machine at the same
// time; empty when it does not run or reports none.
std::optional<double> judging_beside(const std::string& binary) {
  std::string command = "'";
  for (char c : binary) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
  command += "' 2>/dev/null";
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return std::nullopt;
  std::optional<double> found;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    double v = 0;
    if (std::sscanf(line, "judging 1,000 teams in process: %lf s", &v) == 1) found = v;
  }
  ::pclose(out);
  return found;
}

int main(int argc, char** argv) {
  // --beside BINARY: that build's figure for 1,000 teams beside this one's (target within 1.2x).
  std::optional<double> beside;
  std::string beside_binary;
  if (argc == 3 && std::string(argv[1]) == "--beside") {
    beside_binary = argv[2];
    beside = judging_beside(beside_binary);
    if (!beside) std::fprintf(stderr, "%s reported no figure for 1,000 teams\n", argv[2]);
  }
  const int sizes[] = {100, 1000, 3000};
  const int repeats[] = {21, 7, 3};
  std::vector<Figures> figures;
  for (int i = 0; i < 3; ++i) figures.push_back(run(sizes[i], repeats[i]));
  for (int i = 0; i < 3; ++i) print(sizes[i], figures[i]);
  double low = 1e9, high = 0;
  for (const Figures& f : figures) {
    double per = f.judge / static_cast<double>(f.contacts);
    low = std::min(low, per);
    high = std::max(high, per);
  }
  const double ratio = high / low;
  const bool fast = figures[1].judge <= 0.15, linear = ratio <= 1.3;
  std::printf("judging 1,000 teams in process: %.3f s (target at most 0.15 s): %s\n", figures[1].judge,
              fast ? "met" : "MISSED");
  std::printf("time per contact line at 100, 1,000 and 3,000 teams: within %.2fx (target within 1.3x): %s\n",
              ratio, linear ? "met" : "MISSED");
  bool near = true;
  if (beside) {
    const double times = figures[1].judge / *beside;
    near = times <= 1.2;
    std::printf(
        "judging 1,000 teams in process beside %s: %.3f s against %.3f s, %.2fx (target within 1.2x): %s\n",
        beside_binary.c_str(), figures[1].judge, *beside, times, near ? "met" : "MISSED");
  }

  Whole thousand = whole_command(1000, 5, figures[1].total());
  Whole three_thousand = whole_command(3000, 3, figures[2].total());
  print(1000, thousand);
  print(3000, three_thousand);
  bool whole = thousand.ratio_with_work() <= 1.5 && three_thousand.ratio_with_work() <= 1.5;
  std::printf(
      "the whole command against its floor and the judging in process, at 1,000 and 3,000 teams (target "
      "within 1.5x): %s\n",
      whole ? "met" : "MISSED");
  return fast && linear && whole && near ? 0 : 1;
}
