// Nothing keyed is lost when the terminal goes away: the pseudo-terminal closed in the middle of keying, or
// SIGHUP or SIGTERM, while the log holds unsaved lines, leaves every line in a recovery file beside the log
// file, under a name of its own; the log file itself stays as it was, and standard error says where the
// lines are.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "logbook/scramble_key.h"
#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

std::string link_of(const std::string& path) {
  char buf[PATH_MAX];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Closes this process's side of the program's pseudo-terminal, as a terminal window that is closed does.
// The descriptor number stays taken (by /dev/null), so that the session closes nothing else later.
bool hang_up(Session& s) {
  const std::string tty = link_of("/proc/" + std::to_string(s.pid()) + "/fd/0");
  for (int fd = 3; fd < 1024; ++fd) {
    const std::string what = link_of("/proc/self/fd/" + std::to_string(fd));
    if (what != "/dev/ptmx" && what != "/dev/pts/ptmx") continue;
    const char* name = ptsname(fd);
    if (name == nullptr || tty != name) continue;
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    bool ok = null >= 0 && dup2(null, fd) == fd;
    if (null >= 0) close(null);
    return ok;
  }
  return false;
}

// The lines of a log file in memory form: unscrambled unless they begin with a digit.
std::vector<std::string> lines_of(const std::string& file, std::size_t first_line_at) {
  std::vector<std::string> out;
  for (std::size_t at = first_line_at; at + 29 <= file.size(); at += 29) {
    std::string l = file.substr(at, 27);
    if (!(l[0] >= '0' && l[0] <= '9'))
      for (int k = 0; k < 8; ++k) l[k] = static_cast<char>(l[k] ^ logbook::kBuiltinKey[k]);
    out.push_back(l);
  }
  return out;
}

enum class End { kClosed, kHangupSignal, kTerminate };

class Hangup : public robust::ProgramInDir, public ::testing::WithParamInterface<End> {
 protected:
  Hangup() : ProgramInDir("logbook-hangup") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProgramInDir::SetUp());
    log_.lines = robust::ordinary_lines(3);
    robust::write_file(dir_ + "/RK3A.log", log_.bytes());
  }
  std::vector<std::string> recovery_files() const {
    std::vector<std::string> out;
    for (const std::string& f : robust::files_in(dir_))
      if (f.rfind("RK3A.log.recovered-", 0) == 0) out.push_back(f);
    return out;
  }
  void end(Session& s, End how) {
    switch (how) {
      case End::kClosed:
        ASSERT_TRUE(hang_up(s));
        break;
      case End::kHangupSignal:
        s.signal(SIGHUP);
        break;
      case End::kTerminate:
        s.signal(SIGTERM);
        break;
    }
    ASSERT_TRUE(s.wait_exit()) << "the program did not end";
  }

  robust::LogFile log_;
};

TEST_P(Hangup, EveryKeyedLineIsInTheRecoveryFile) {
  Session* s = start_in_dir();
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  // Five QSOs keyed on new lines: the last digit of the time, the call sign after its "R", the
  // exchanges received and sent; the last one is left half keyed, as when the window is closed mid-line.
  const char* const calls[] = {"A3A", "K3B", "W1C", "N2D", "Z9E"};
  std::vector<std::string> keyed;
  for (int q = 0; q < 5; ++q) {
    std::string received = "5990" + std::to_string(10 + q), sent = "0020" + std::to_string(10 + q);
    std::string keys = std::string(kEnter) + std::to_string(q) + calls[q] + received + (q < 4 ? sent : "00");
    for (char c : keys) s->send(std::string(1, c));
    ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(23, 43, 48) == received; }))
        << "QSO " << q << " not keyed";
    s->settle(30);
    keyed.push_back(std::string("R") + calls[q] + " " + received + " " + (q < 4 ? sent : "00"));
  }
  ASSERT_NO_FATAL_FAILURE(end(*s, GetParam()));

  EXPECT_EQ(robust::read_file(dir_ + "/RK3A.log"), log_.bytes()) << "the log file itself was changed";
  std::vector<std::string> found = recovery_files();
  ASSERT_EQ(found.size(), 1u) << s->report();
  const std::string kept = robust::read_file(dir_ + "/" + found[0]);
  std::vector<std::string> lines = lines_of(kept, kept.size() - 8 * 29);
  ASSERT_EQ(kept.size() % 29, log_.bytes().size() % 29)
      << "the recovery file is not a log file of whole lines";
  ASSERT_EQ(lines.size(), 8u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i], log_.lines[i]);
  for (int q = 0; q < 5; ++q) {
    EXPECT_EQ(lines[3 + q].substr(0, 3), std::string("00") + std::to_string(4 + q)) << lines[3 + q];
    EXPECT_EQ(lines[3 + q].substr(9, keyed[q].size()), keyed[q]) << "QSO " << q;
  }
  EXPECT_NE(s->err_output().find(found[0]), std::string::npos) << "standard error: " << s->err_output();
}

TEST_P(Hangup, NothingUnsavedNoRecoveryFile) {
  Session* s = start_in_dir();
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  s->send_each({kEnter, "5", kF2});  // keyed and saved
  ASSERT_TRUE(s->wait_until(
      [&] { return robust::read_file(dir_ + "/RK3A.log").size() == log_.bytes().size() + 29; }));
  ASSERT_NO_FATAL_FAILURE(end(*s, GetParam()));
  EXPECT_TRUE(recovery_files().empty());
  EXPECT_EQ(s->err_output(), "");
}

TEST_P(Hangup, AnEarlierRecoveryFileIsKept) {
  Session* s = start_in_dir();
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  // Recovery files for every second of the next minute, as if earlier runs had left them.
  std::time_t now = std::time(nullptr);
  std::vector<std::string> earlier;
  for (int t = 0; t < 60; ++t) {
    std::time_t when = now + t;
    std::tm tm{};
    localtime_r(&when, &tm);
    char name[64];
    std::strftime(name, sizeof name, "RK3A.log.recovered-%Y%m%d-%H%M%S", &tm);
    robust::write_file(dir_ + "/" + name, "an earlier run's lines");
    earlier.push_back(name);
  }
  s->send_each({kEnter, "5"});
  ASSERT_NO_FATAL_FAILURE(end(*s, GetParam()));
  for (const std::string& f : earlier)
    EXPECT_EQ(robust::read_file(dir_ + "/" + f), "an earlier run's lines") << f;
  EXPECT_EQ(recovery_files().size(), earlier.size() + 1);
}

std::string name_of(const ::testing::TestParamInfo<End>& info) {
  static const char* const name[] = {"TerminalClosed", "SIGHUP", "SIGTERM"};
  return name[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ends, Hangup, ::testing::Values(End::kClosed, End::kHangupSignal, End::kTerminate),
                         name_of);

}  // namespace
