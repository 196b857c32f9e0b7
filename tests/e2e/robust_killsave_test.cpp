// Saves killed at random moments: the real program saves a 400-line log over its old file again and
// again and is killed with SIGKILL; the file on disk is then always the whole old log or the whole new
// one, never a mix, a cut-off file or no file.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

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

  robust::LogFile log_;
  std::string old_, new_;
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
  for (int round = 0; round < 40; ++round) {
    robust::write_file(path(), old_);
    Session* s = start_in_dir();
    ASSERT_TRUE(s);
    ASSERT_TRUE(robust::open_editor(*s)) << "round " << round;
    std::string presses;
    for (int i = 0; i < 30; ++i) presses += kF2;
    s->send(presses);
    // Half the kills within the first saves, half anywhere in the run of them.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (round % 2 ? 40000 : 3000)));
    s->signal(SIGKILL);
    ASSERT_TRUE(s->wait_exit()) << "round " << round;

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
      EXPECT_EQ(f.rfind("RK3A.log.", 0), 0u) << "round " << round << " left " << f;
      unlink((dir_ + "/" + f).c_str());
    }
    s->stop();
  }
  std::printf("killed saves: the old log found %d times, the new log %d times\n", found_old, found_new);
  EXPECT_GT(found_new, 0) << "no kill came after a save had finished";
}

}  // namespace
