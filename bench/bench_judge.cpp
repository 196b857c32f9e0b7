// Judging a simulated contest: 1,000 teams of 400 lines (400,000 contact lines) and 100 teams of 400 lines,
// the reports' bytes made with the codec beforehand. Each run is timed in a child process of its own, as
// the command runs once: decoding the reports, judging them (every line's class, the tallies and the
// ranking), and writing the results' texts (the ranking as text and CSV, the page, every team's UBN
// report). Targets: the whole of 1,000 teams under 2 seconds on one core, and the judging's time per contact
// line at 100 and at 1,000 teams within 1.5 times.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "logfile/codec.h"
#include "logfile/key.h"
#include "report/judge/csv.h"
#include "report/judge/html.h"
#include "report/judge/score.h"
#include "report/judge/text.h"
#include "report/judge/ubn.h"
#include "tests/report/contest_sim.h"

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
  double total() const { return decode + judge + write; }
};

// One run as the command makes it: the reports decoded, judged and written out as text.
Figures judge_once(const std::vector<std::string>& files, const logfile::Key& key) {
  Figures f;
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
  f.judge = seconds([&] { results = judge(teams, options); });
  std::size_t bytes = 0;
  f.write = seconds([&] {
    bytes += results_text(teams, results, options).size();
    bytes += results_csv(teams, results).size();
    bytes += results_html(teams, results, options).size();
    for (std::size_t t = 0; t < teams.size(); ++t)
      bytes += ubn_text(teams, results, static_cast<int>(t), options).size();
  });
  if (bytes == 0) std::abort();
  f.contacts = results.total.lines;
  return f;
}

Figures run(int stations, int repeats) {
  const logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  contest_sim::Setup setup;
  setup.stations = stations;
  setup.lines = 400;
  setup.ghosts = stations / 50;
  contest_sim::Contest contest = contest_sim::simulate(setup);
  contest_sim::Faults faults;
  faults.per_kind = stations / 20;
  faults.withheld = stations / 50;
  contest_sim::Faulted faulted = contest_sim::inject(contest, stations, faults, 1);
  std::vector<std::string> files;
  for (std::size_t s = 0; s < contest.calls.size(); ++s)
    if (faulted.sends[s] && static_cast<int>(s) != faulted.other_key)
      files.push_back(
          logfile::encode(contest_sim::report_of(contest.calls[s], faulted.copies[s].lines, 400, 1), key)
              .bytes);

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
  }
  f.decode = median(decode);
  f.judge = median(judging);
  f.write = median(write);
  return f;
}

void print(int stations, const Figures& f) {
  std::printf(
      "%5d teams, %6ld contact lines: decode %7.1f ms, judge %7.1f ms, write %7.1f ms, total %7.1f ms;"
      " judge %.0f ns per line, total %.0f ns per line\n",
      stations, f.contacts, f.decode * 1e3, f.judge * 1e3, f.write * 1e3, f.total() * 1e3,
      f.judge * 1e9 / static_cast<double>(f.contacts), f.total() * 1e9 / static_cast<double>(f.contacts));
}

}  // namespace

int main() {
  Figures small = run(100, 21);
  Figures large = run(1000, 5);
  print(100, small);
  print(1000, large);
  double per_small = small.judge / static_cast<double>(small.contacts);
  double per_large = large.judge / static_cast<double>(large.contacts);
  double ratio = std::max(per_small, per_large) / std::min(per_small, per_large);
  bool fast = large.total() < 2.0, linear = ratio <= 1.5;
  std::printf("judging 1,000 teams: %.2f s in all (target under 2 s): %s\n", large.total(),
              fast ? "met" : "MISSED");
  std::printf("time per contact line, 1,000 against 100 teams: %.2fx (target within 1.5x): %s\n", ratio,
              linear ? "met" : "MISSED");
  return fast && linear ? 0 : 1;
}
