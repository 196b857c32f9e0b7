// The judge's results as one set: a run stopped at any step, or failing on a full disk, leaves the old
// complete set or the new one, compared file by file; leftovers of stopped runs go with the next run; an
// --out that holds the user's own files is refused and left as it was; the set keeps its modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "report/judge/output.h"
#include "report/judge/score.h"
#include "tests/report/contest_sim.h"
#include "tests/report/judge_fixture.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace report::judge;
using report_test::TempDir;

// Every file and directory under dir, by its path below dir: a file's bytes, a directory as "<dir>".
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& dir) {
  Snapshot s;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return s;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), dir).string();
    s[rel] = it->is_directory() ? "<dir>" : report_test::read_file(it->path());
  }
  return s;
}

// The names in dir, sorted.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The names in dir but "out" and, when out is the judge's link to its set, that set.
std::vector<std::string> leftovers_beside(const fs::path& dir) {
  const std::string linked = fs::is_symlink(dir / "out") ? fs::read_symlink(dir / "out").string() : "";
  std::vector<std::string> out;
  for (const std::string& n : names_in(dir))
    if (n != "out" && n != linked) out.push_back(n);
  return out;
}

void age(const fs::path& p, int seconds) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

struct Contest {
  std::vector<Team> teams;
  Results results;
  Options options;
};

Contest small_contest(int points) {
  Contest c;
  c.teams = judge_test::every_class();
  c.options.points_per_qso = points;
  c.results = judge(c.teams, c.options);
  return c;
}

std::string write(const fs::path& out, const Contest& c, SwapOptions swap = {}) {
  return write_results(out.string(), c.teams, c.results, c.options, {}, nullptr, std::move(swap));
}

TEST(JudgeResultsSet, StoppedAtEachStepTheResultsAreTheOldSetOrTheNewOneWhole) {
  const Contest before = small_contest(1), after = small_contest(3);
  TempDir reference;
  ASSERT_EQ(write(reference.path() / "old", before), "");
  ASSERT_EQ(write(reference.path() / "new", after), "");
  const Snapshot old_set = snapshot(reference.path() / "old"), new_set = snapshot(reference.path() / "new");
  ASSERT_NE(old_set, new_set);
  ASSERT_EQ(old_set.size(), new_set.size());

  for (bool exchange : {true, false}) {
    for (const char* stop : {"exchange", "rename old", "rename new", "remove old"}) {
      SCOPED_TRACE(std::string(exchange ? "exchange, " : "two renames, ") + "stopped before " + stop);
      TempDir tmp;
      const fs::path out = tmp.path() / "out";
      ASSERT_EQ(write(out, before), "");
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        SwapOptions swap;
        swap.exchange = exchange;
        swap.before_step = [stop](std::string_view step) {
          if (step == stop) ::_exit(3);
        };
        ::_exit(write(out, after, swap).empty() ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      const bool stopped = WEXITSTATUS(status) == 3;
      Snapshot now = snapshot(out);
      if (!exchange && std::string_view(stop) == "rename new") {
        // Between the two renames the old set stands aside, whole, under a name of its own.
        ASSERT_TRUE(stopped);
        EXPECT_FALSE(fs::exists(out));
        std::vector<std::string> aside;
        for (const std::string& n : names_in(tmp.path()))
          if (n.rfind(".out.judge-old-", 0) == 0) aside.push_back(n);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(snapshot(tmp.path() / aside[0]), old_set);
      } else if (stopped && std::string_view(stop) != "remove old") {
        EXPECT_EQ(now, old_set);
      } else {
        EXPECT_EQ(now, new_set) << (stopped ? "stopped after the swap" : "the step is not taken this way");
      }

      // The next run, a minute later, removes the leftovers (putting an old set that stood aside back
      // first) and leaves the new set and nothing beside it.
      for (const std::string& n : names_in(tmp.path()))
        if (n != "out") age(tmp.path() / n, 120);
      ASSERT_EQ(write(out, after), "");
      EXPECT_EQ(snapshot(out), new_set);
      EXPECT_EQ(leftovers_beside(tmp.path()), std::vector<std::string>{});
    }
  }
}

// Without RENAME_EXCHANGE the results become the judge's link to its set, replaced in one rename: a run
// stopped at any step of it leaves the old set or the new one at --out, never nothing.
TEST(JudgeResultsSet, WithoutExchangeTheResultsStayAtOutThroughEveryStepOfTheLinkSwap) {
  const Contest one = small_contest(1), two = small_contest(2);
  TempDir reference;
  ASSERT_EQ(write(reference.path() / "one", one), "");
  ASSERT_EQ(write(reference.path() / "two", two), "");
  const Snapshot set_one = snapshot(reference.path() / "one"), set_two = snapshot(reference.path() / "two");
  SwapOptions no_exchange;
  no_exchange.exchange = false;
  TempDir tmp;
  const fs::path out = tmp.path() / "out";
  ASSERT_EQ(write(out, one), "");
  ASSERT_EQ(write(out, two, no_exchange), "");
  ASSERT_TRUE(fs::is_symlink(out));
  EXPECT_EQ(snapshot(out), set_two);
  for (const char* stop : {"rename new", "remove old"}) {
    SCOPED_TRACE(std::string("stopped before ") + stop);
    const Snapshot before = snapshot(out);
    const bool to_one = before == set_two;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SwapOptions swap = no_exchange;
      swap.before_step = [stop](std::string_view step) {
        if (step == stop) ::_exit(3);
      };
      ::_exit(write(out, to_one ? one : two, swap).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(snapshot(out), std::string_view(stop) == "rename new" ? before : (to_one ? set_one : set_two));
  }
  // With exchange again, a minute later: the link stays the results, and nothing else is left beside it.
  for (const std::string& n : names_in(tmp.path()))
    if (n != "out") age(tmp.path() / n, 120);
  ASSERT_EQ(write(out, one), "");
  EXPECT_EQ(snapshot(out), set_one);
  EXPECT_EQ(leftovers_beside(tmp.path()), std::vector<std::string>{});
}

// Reports of a simulated contest in dir/reports.
void write_reports(const fs::path& dir, int stations) {
  fs::create_directories(dir / "reports");
  contest_sim::Setup setup;
  setup.stations = stations;
  setup.lines = 200;
  contest_sim::Contest contest = contest_sim::simulate(setup);
  for (std::size_t s = 0; s < contest.calls.size(); ++s)
    report_test::write_file(
        dir / "reports" / (contest.calls[s] + ".log"),
        report_test::file_bytes(contest_sim::report_of(contest.calls[s], contest.logs[s], 200, 1)));
}

pid_t start_judge(const fs::path& dir, const std::vector<std::string>& options) {
  std::vector<std::string> args = {LOGBOOK_REPORT_BINARY, "judge", "--out", (dir / "out").string()};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back((dir / "reports").string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return r == 0 ? pid : -1;
}

int wait_for(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(JudgeResultsSet, TheCommandKilledAtRandomMomentsLeavesTheOldSetOrTheNewOne) {
  TempDir tmp;
  write_reports(tmp.path(), 150);
  // The old set and the new one differ in every file: the points per contact change every score.
  const std::vector<std::string> old_run = {"--points-per-qso", "2"}, new_run = {"--points-per-qso", "3"};
  ASSERT_EQ(wait_for(start_judge(tmp.path(), new_run)), 0);
  const Snapshot new_set = snapshot(tmp.path() / "out");
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(wait_for(start_judge(tmp.path(), old_run)), 0);
  const auto run_time = std::chrono::steady_clock::now() - t0;
  const Snapshot old_set = snapshot(tmp.path() / "out");
  ASSERT_NE(old_set, new_set);

  std::mt19937 rng(7);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(run_time).count();
  int killed = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each round runs towards the other set than the one it finds.
    const Snapshot before = snapshot(tmp.path() / "out");
    const bool from_old = before == old_set;
    ASSERT_TRUE(from_old || before == new_set);
    pid_t pid = start_judge(tmp.path(), from_old ? new_run : old_run);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (span + 1)));
    if (::kill(pid, SIGKILL) == 0) ++killed;
    wait_for(pid);
    const Snapshot now = snapshot(tmp.path() / "out");
    EXPECT_TRUE(now == old_set || now == new_set) << now.size() << " entries";
  }
  EXPECT_GT(killed, 0);
  // A run a minute later leaves nothing of the killed ones beside its results.
  for (const std::string& n : names_in(tmp.path()))
    if (n != "out" && n != "reports") age(tmp.path() / n, 120);
  ASSERT_EQ(wait_for(start_judge(tmp.path(), new_run)), 0);
  EXPECT_EQ(snapshot(tmp.path() / "out"), new_set);
  EXPECT_EQ(leftovers_beside(tmp.path()), std::vector<std::string>{"reports"});
}

TEST(JudgeResultsSet, OnAFullDiskTheOldSetStaysWholeAndNothingIsLeftBesideIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir tmp;
  write_reports(tmp.path(), 120);
  const fs::path disk = tmp.path() / "disk";
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=96k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{disk};

  const Contest old_contest = small_contest(1);
  ASSERT_EQ(write(disk / "out", old_contest), "");
  const Snapshot old_set = snapshot(disk / "out");
  report_test::RunOptions o;
  o.cwd = tmp.path().string();
  report_test::Run r = report_test::run_report({"judge", "--out", "disk/out", "reports"}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write the results: disk/out/"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(disk / "out"), old_set);
  EXPECT_EQ(names_in(disk), std::vector<std::string>{"out"});
}

TEST(JudgeResultsSet, AnOutHoldingTheUsersFilesIsRefusedAndLeftAsItWas) {
  const Contest c = small_contest(1);
  struct Case {
    const char* name;
    std::function<void(const fs::path& out)> setup;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"a file of the user's",
       [](const fs::path& out) {
         fs::create_directories(out);
         report_test::write_file(out / "notes.txt", "mine");
       },
       "holds notes.txt, which the judge did not write"},
      {"a directory of the user's in ubn/",
       [](const fs::path& out) {
         fs::create_directories(out / "ubn" / "drafts");
         report_test::write_file(out / "results.txt", "old");
       },
       "holds ubn/drafts"},
      {"a report beside the results",
       [](const fs::path& out) {
         fs::create_directories(out);
         report_test::write_file(out / "RA1A.log", "a report");
         report_test::write_file(out / "results.txt", "old");
       },
       "holds RA1A.log"},
      {"a directory of the user's named as a result",
       [](const fs::path& out) { fs::create_directories(out / "results.txt"); }, "holds results.txt"},
      {"a file", [](const fs::path& out) { report_test::write_file(out, "a file"); }, "not a directory"},
      // Names near the judge's own are still the user's.
      {"a draft in ubn/",
       [](const fs::path& out) {
         fs::create_directories(out / "ubn");
         report_test::write_file(out / "ubn" / "RA1A.txt", "old");
         report_test::write_file(out / "ubn" / "draft.txt", "mine");
       },
       "holds ubn/draft.txt"},
      {"a hidden file named like a temporary",
       [](const fs::path& out) {
         fs::create_directories(out);
         report_test::write_file(out / ".logbook-report-mynotes", "mine");
       },
       "holds .logbook-report-mynotes"},
      {"a hidden directory named like ubn/'s",
       [](const fs::path& out) {
         fs::create_directories(out / ".ubn-mine");
         report_test::write_file(out / ".ubn-mine" / "keep.me", "mine");
       },
       "holds .ubn-mine"},
      {"a directory of the user's named like a temporary",
       [](const fs::path& out) {
         fs::create_directories(out / ".ubn-Ab12Cd");
         report_test::write_file(out / ".ubn-Ab12Cd" / "keep.me", "mine");
       },
       "holds .ubn-Ab12Cd,"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir tmp;
    const fs::path out = tmp.path() / "out";
    k.setup(out);
    const Snapshot before = snapshot(tmp.path());
    std::string why = write(out, c);
    EXPECT_NE(why.find(k.err), std::string::npos) << why;
    EXPECT_EQ(snapshot(tmp.path()), before);
  }

  // `--out .` in a directory of reports: refused before anything is written, every report where it was.
  TempDir tmp;
  write_reports(tmp.path(), 3);
  const Snapshot before = snapshot(tmp.path());
  report_test::RunOptions o;
  o.cwd = (tmp.path() / "reports").string();
  report_test::Run r = report_test::run_report({"judge", "--out", ".", "."}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("which the judge did not write"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(tmp.path()), before);
}

TEST(JudgeResultsSet, TheNewSetKeepsTheOldOnesModesAndOthersLeftoversStay) {
  TempDir tmp;
  const fs::path out = tmp.path() / "out";
  const Contest c = small_contest(1);
  ASSERT_EQ(write(out, c), "");
  ::chmod(out.c_str(), 0710);
  ::chmod((out / "results.txt").c_str(), 0600);
  // A staging directory of a run still going (fresh), and one of a stopped run (old): only that one goes.
  fs::create_directory(tmp.path() / ".out.judge-new-fresh1");
  fs::create_directory(tmp.path() / ".out.judge-new-stale1");
  report_test::write_file(tmp.path() / ".out.judge-new-stale1" / "results.txt", "x");
  age(tmp.path() / ".out.judge-new-stale1", 120);
  fs::create_directory(tmp.path() / ".other.judge-new-stale2");
  age(tmp.path() / ".other.judge-new-stale2", 120);
  fs::create_directory(tmp.path() / ".out.judge-new-stale3.more");  // not a name this run makes
  age(tmp.path() / ".out.judge-new-stale3.more", 120);
  // A name this run makes, but holding a file of the user's: it stays.
  fs::create_directory(tmp.path() / ".out.judge-new-stale4");
  report_test::write_file(tmp.path() / ".out.judge-new-stale4" / "mine.doc", "mine");
  age(tmp.path() / ".out.judge-new-stale4", 120);

  ASSERT_EQ(write(out, small_contest(2)), "");
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0710u);
  for (const char* f : {"results.txt", "results.csv", "results.html", "ubn/RA1A.txt"}) {
    ASSERT_EQ(::stat((out / f).c_str(), &st), 0) << f;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << f;
  }
  EXPECT_EQ(names_in(tmp.path()),
            (std::vector<std::string>{".other.judge-new-stale2", ".out.judge-new-fresh1",
                                      ".out.judge-new-stale3.more", ".out.judge-new-stale4", "out"}));
}

TEST(JudgeResultsSet, AFileTheUserPutsIntoTheResultsDuringARunIsKeptWithTheOldSet) {
  const Contest before = small_contest(1), after = small_contest(2);
  for (bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "exchange" : "two renames");
    TempDir tmp;
    const fs::path out = tmp.path() / "out";
    ASSERT_EQ(write(out, before), "");
    SwapOptions swap;
    swap.exchange = exchange;
    swap.before_step = [&](std::string_view step) {
      if (step == "exchange" || step == "rename old") report_test::write_file(out / "notes.txt", "mine");
    };
    std::string kept;
    ASSERT_EQ(
        write_results(out.string(), after.teams, after.results, after.options, {}, nullptr, swap, &kept), "");
    EXPECT_FALSE(fs::exists(out / "notes.txt")) << "the new set is the judge's alone";
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(report_test::read_file(fs::path(kept) / "notes.txt"), "mine");
    EXPECT_EQ(fs::path(kept).filename().string().rfind(".out.judge-kept-", 0), 0u) << kept;
    // A later run leaves it alone, however old it is.
    age(kept, 3600);
    ASSERT_EQ(write(out, after), "");
    EXPECT_TRUE(fs::exists(fs::path(kept) / "notes.txt"));
  }
}

}  // namespace
