// Saves killed at random moments: the real program saves a 400-line log over its old file again and
// again and is killed with SIGKILL; the file on disk is then always the whole old log or the whole new
// one, never a mix, a cut-off file or no file. What the kills leave behind are hidden temporaries, which
// a later good save removes once they are a minute old, and nothing else.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

class KilledSave : public robust::ProgramInDir {
 protected:
  KilledSave() : ProgramInDir("logbook-killsave") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProgramInDir::SetUp());
    log_.lines = robust::ordinary_lines(400);  // plain lines: the first save scrambles every one of them
    old_ = log_.bytes();
    new_ = log_.saved_bytes();
    ASSERT_NE(old_, new_);
  }
  std::string path() const { return dir_ + "/RK3A.log"; }

  // How long one save takes on this machine now, from F2 sent to the new log on disk: the time a kill
  // has to come after for a save to have finished. A loaded machine or a sanitizer build is many times
  // slower than an idle one, and the kills' moments follow it.
  std::chrono::microseconds measure_save() {
    robust::write_file(path(), old_);
    Session* s = start_in_dir();
    if (!s || !robust::open_editor(*s)) return {};
    auto sent = std::chrono::steady_clock::now();
    s->send(kF2);
    while (robust::read_file(path()) != new_ &&
           std::chrono::steady_clock::now() - sent < std::chrono::seconds(5))
      s->pump(1);
    auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent);
    const bool saved = robust::read_file(path()) == new_;
    s->signal(SIGKILL);
    s->wait_exit();
    s->stop();
    return saved ? took : std::chrono::microseconds(0);
  }

  // One start of the program on the old log, F2 pressed 30 times and the process killed at a random
  // moment, within the first saves on even rounds, anywhere in the run of them on odd ones (40 ms, or
  // ten times one save where that is longer).
  void kill_during_saves(int round, std::mt19937& rng) {
    robust::write_file(path(), old_);
    Session* s = start_in_dir();
    ASSERT_TRUE(s);
    ASSERT_TRUE(robust::open_editor(*s)) << "round " << round;
    std::string presses;
    for (int i = 0; i < 30; ++i) presses += kF2;
    s->send(presses);
    const long window = round % 2 ? std::max<long>(40000, 10 * save_.count()) : 3000;
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % window));
    s->signal(SIGKILL);
    ASSERT_TRUE(s->wait_exit()) << "round " << round;
    s->stop();
  }
  static bool is_temporary(const std::string& f) { return f.rfind(".RK3A.log.saving-", 0) == 0; }

  robust::LogFile log_;
  std::string old_, new_;
  std::chrono::microseconds save_{0};
};

TEST_F(KilledSave, AnUnkilledSaveWritesTheNewLog) {
  robust::write_file(path(), old_);
  Session* s = start_in_dir();
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  s->send(kF2);
  ASSERT_TRUE(s->wait_until([&] { return robust::read_file(path()) == new_; }))
      << "F2 did not write the log as expected";
}

TEST_F(KilledSave, TheFileIsAlwaysTheWholeOldOrTheWholeNewLog) {
  std::mt19937 rng(20261222);  // fixed, so that a failure can be run again as it was
  int found_old = 0, found_new = 0;
  save_ = measure_save();
  ASSERT_GT(save_.count(), 0) << "F2 did not write the new log within 5 s";
  for (int round = 0; round < 40; ++round) {
    kill_during_saves(round, rng);
    if (HasFatalFailure()) return;

    const std::string now = robust::read_file(path());
    if (now == old_) {
      ++found_old;
    } else if (now == new_) {
      ++found_new;
    } else {
      FAIL() << "round " << round << ": RK3A.log holds " << now.size() << " bytes, neither the old log ("
             << old_.size() << ") nor the new one (" << new_.size() << ")";
    }
    // Whatever else a kill left behind is a temporary file that no start would take for the log.
    for (const std::string& f : robust::files_in(dir_)) {
      if (f == "RK3A.log") continue;
      EXPECT_TRUE(is_temporary(f)) << "round " << round << " left " << f;
      unlink((dir_ + "/" + f).c_str());
    }
  }
  std::printf("killed saves (one save %ld us): the old log found %d times, the new log %d times\n",
              static_cast<long>(save_.count()), found_old, found_new);
  EXPECT_GT(found_new, 0) << "no kill came after a save had finished";
}

TEST_F(KilledSave, AGoodSaveRemovesTheLeftoversOfKilledSavesAndNothingElse) {
  std::mt19937 rng(20261224);
  std::vector<std::string> leftovers;
  for (int round = 0; round < 40 && leftovers.size() < 3; ++round) {
    kill_during_saves(round, rng);
    if (HasFatalFailure()) return;
    leftovers.clear();
    for (const std::string& f : robust::files_in(dir_))
      if (is_temporary(f)) leftovers.push_back(f);
  }
  ASSERT_FALSE(leftovers.empty()) << "no kill left a temporary behind";

  // The leftovers, the user's own files of like names and one of another user, all two minutes old; a
  // temporary of this minute may be another instance's save in progress.
  const std::vector<std::string> kept = {"RK3A.log.bak",
                                         "RK3A.log.0RVWPN",
                                         ".RK3A.log.saving-0RVWP",
                                         ".RK3A.log.saving-0RVWPN~",
                                         ".RK3A.log.saving-OTHER1",
                                         ".RK3A.log.saving-YOUNG1",
                                         ".UA9X.log.saving-0RVWPN"};
  for (const std::string& f : kept) robust::write_file(dir_ + "/" + f, "mine");
  ASSERT_EQ(chown((dir_ + "/.RK3A.log.saving-OTHER1").c_str(), 65534, 65534), 0);
  const timespec old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  for (const std::string& f : robust::files_in(dir_))
    if (f != ".RK3A.log.saving-YOUNG1") {
      ASSERT_EQ(utimensat(AT_FDCWD, (dir_ + "/" + f).c_str(), old, 0), 0);
    }

  Session* s = start_in_dir();
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  s->send(kF2);
  ASSERT_TRUE(s->wait_until([&] { return robust::read_file(path()) == new_; }));
  ASSERT_TRUE(s->wait_until([&] {
    std::vector<std::string> now = robust::files_in(dir_);
    return std::none_of(leftovers.begin(), leftovers.end(),
                        [&](const std::string& f) { return std::count(now.begin(), now.end(), f) > 0; });
  })) << "a leftover of a killed save is still there";
  std::vector<std::string> now = robust::files_in(dir_), expect = kept;
  expect.push_back("RK3A.log");
  std::sort(now.begin(), now.end());
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(now, expect);
}

// A file size limit smaller than the log (ulimit -f, 8 blocks of 512 bytes against 12 KiB): the save
// fails as a full disk would, with its box, the old file whole and no temporary left, and the program goes
// on; never ended by SIGXFSZ half-way through the save.
TEST_F(KilledSave, ASavePastTheFileSizeLimitFailsAndTheProgramGoesOn) {
  robust::write_file(path(), old_);
  Options o = program_options();
  o.binary = "/bin/sh";
  o.args = {"-c", "ulimit -f 8 && exec \"$0\"", LOGBOOK_BINARY};
  o.dir = dir_;
  Session* s = start(o);
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  s->send(kF2);
  EXPECT_TRUE(text_at(*s, 26, 2, " file creation error!!")) << s->report();
  s->send("x");
  s->settle(100);
  EXPECT_TRUE(robust::editor_shown(*s)) << "the program did not go on";
  EXPECT_FALSE(s->wait_exit(200));
  EXPECT_EQ(robust::read_file(path()), old_);
  EXPECT_EQ(robust::files_in(dir_), std::vector<std::string>{"RK3A.log"});
}

}  // namespace
