// Two sessions of the real program on one log: the second is told at load that the log is open elsewhere
// and goes on read-only or anyway; a save never goes over a file that changed since it was loaded or last
// saved, and offers a recovery file instead; a session that died holds nothing. A session alone loads
// and saves as it always has.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

constexpr char kOpenElsewhere[] = " RK3A.log открыт в другом сеансе. Править все равно ? ";
constexpr char kReadOnly[] = " RK3A.log открыт только для чтения. Записать копию ? ";
constexpr char kChanged[] = " RK3A.log изменен извне. Записать копию ? ";
constexpr char kCopyWritten[] = " Записано в RK3A.log.recovered-";

class Sessions : public robust::ProgramInDir {
 protected:
  Sessions() : ProgramInDir("logbook-sessions") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProgramInDir::SetUp());
    log_.lines = robust::ordinary_lines(3);
    robust::write_file(path(), log_.bytes());
    original_ = log_.bytes();
  }
  std::string path() const { return dir_ + "/RK3A.log"; }
  std::vector<std::string> recovery_files() const {
    std::vector<std::string> out;
    for (const std::string& f : robust::files_in(dir_))
      if (f.rfind("RK3A.log.recovered-", 0) == 0) out.push_back(f);
    return out;
  }
  static ::testing::AssertionResult shown(Session& s, const std::string& utf8) {
    if (s.wait_until([&] { return s.screen().text().find(utf8) != std::string::npos; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not on the screen: \"" << utf8 << "\"\n" << s.screen().text();
  }
  static bool none_of_the_boxes(Session& s) {
    const std::string screen = s.screen().text();
    for (const char* box : {kOpenElsewhere, kReadOnly, kChanged, kCopyWritten})
      if (screen.find(box) != std::string::npos) return false;
    return true;
  }
  // The call sign RK3A keyed from the first screen, which loads RK3A.log.
  static ::testing::AssertionResult key_call_sign(Session& s) {
    if (!s.wait_until([&] { return s.screen().row_text(3, 16, 24) == "Open - F3"; }))
      return ::testing::AssertionFailure() << "no first screen";
    s.send_each({kRight, kRight, kEnter, "R", "K", "3", "A", kEnter});
    return ::testing::AssertionSuccess();
  }
  // A new line on the last one, the last digit of its time keyed: the log has `count` lines.
  static ::testing::AssertionResult key_line(Session& s, const char* digit, int count) {
    s.send_each({kEnter, digit});
    const std::string qsos = "QSO " + std::to_string(count) + "/400";
    if (s.wait_until([&] { return s.screen().row_text(4).find(qsos) != std::string::npos; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row 4 reads " << s.screen().row_text(4);
  }
  static ::testing::AssertionResult status_says(Session& s, const std::string& text) {
    if (s.wait_until([&] { return s.screen().row_text(4).find(text) != std::string::npos; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row 4 reads " << s.screen().row_text(4);
  }

  robust::LogFile log_;
  std::string original_;
};

TEST_F(Sessions, TheSecondSessionIsToldTheLogIsOpenAndGoesOnReadOnly) {
  Session* a = start_in_dir();
  ASSERT_TRUE(a);
  ASSERT_TRUE(robust::open_editor(*a));
  Session* b = start_in_dir();
  ASSERT_TRUE(b);
  ASSERT_TRUE(key_call_sign(*b));
  ASSERT_TRUE(shown(*b, kOpenElsewhere));
  b->send("n");  // any key but yes: read-only
  ASSERT_TRUE(b->wait_until([&] { return robust::editor_shown(*b); })) << "the log is not shown read-only";
  ASSERT_TRUE(key_line(*b, "5", 4));

  // A save of the read-only session is refused with a box, and its yes keeps every line in a copy.
  b->send(kF2);
  ASSERT_TRUE(shown(*b, kReadOnly));
  EXPECT_EQ(robust::read_file(path()), original_);
  b->send("y");
  EXPECT_TRUE(shown(*b, kCopyWritten));
  const std::vector<std::string> copies = recovery_files();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(robust::read_file(dir_ + "/" + copies[0]).size(), original_.size() + 29);
  EXPECT_EQ(robust::read_file(path()), original_) << "a read-only session wrote the log file";

  // The first session saves as always.
  ASSERT_TRUE(key_line(*a, "6", 4));
  a->send(kF2);
  EXPECT_TRUE(status_says(*a, "Saved RK3A.log"));
  EXPECT_TRUE(a->wait_until([&] { return robust::read_file(path()).size() == original_.size() + 29; }));
  EXPECT_TRUE(none_of_the_boxes(*a));
}

TEST_F(Sessions, ASaveNeverGoesOverTheOtherSessionsSave) {
  Session* a = start_in_dir();
  ASSERT_TRUE(a);
  ASSERT_TRUE(robust::open_editor(*a));
  Session* b = start_in_dir();
  ASSERT_TRUE(b);
  ASSERT_TRUE(key_call_sign(*b));
  ASSERT_TRUE(shown(*b, kOpenElsewhere));
  b->send("y");  // edit anyway
  ASSERT_TRUE(b->wait_until([&] { return robust::editor_shown(*b); }));
  ASSERT_TRUE(key_line(*b, "5", 4));
  b->send(kF2);
  ASSERT_TRUE(status_says(*b, "Saved RK3A.log"));
  const std::string bs_file = robust::read_file(path());
  ASSERT_EQ(bs_file.size(), original_.size() + 29);

  // The first session's save finds the file changed: no keeps the other's file and the lines in memory,
  // yes puts them in a copy; the file stays the other session's either way.
  ASSERT_TRUE(key_line(*a, "6", 4));
  ASSERT_TRUE(key_line(*a, "7", 5));
  a->send(kF2);
  ASSERT_TRUE(shown(*a, kChanged));
  a->send("n");
  EXPECT_TRUE(status_says(*a, "Unsaved"));
  EXPECT_EQ(robust::read_file(path()), bs_file);
  EXPECT_TRUE(recovery_files().empty());
  a->send(kF2);
  ASSERT_TRUE(shown(*a, kChanged));
  a->send("y");
  EXPECT_TRUE(shown(*a, kCopyWritten));
  EXPECT_EQ(robust::read_file(path()), bs_file);
  const std::vector<std::string> copies = recovery_files();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(robust::read_file(dir_ + "/" + copies[0]).size(), original_.size() + 2 * 29);

  // The session that saved holds the lock of the file it wrote: a third one is told.
  Session* c = start_in_dir();
  ASSERT_TRUE(c);
  ASSERT_TRUE(key_call_sign(*c));
  ASSERT_TRUE(shown(*c, " Unsaved lines: " + copies[0]));  // the copy is named first, as always
  c->send("x");
  EXPECT_TRUE(shown(*c, kOpenElsewhere));
}

TEST_F(Sessions, OnlyALiveHolderOfTheLockCounts) {
  // A session killed while it had the log open leaves no lock behind.
  Session* a = start_in_dir();
  ASSERT_TRUE(a);
  ASSERT_TRUE(robust::open_editor(*a));
  a->signal(SIGKILL);
  ASSERT_TRUE(a->wait_exit());
  Session* b = start_in_dir();
  ASSERT_TRUE(b);
  ASSERT_TRUE(key_call_sign(*b));
  ASSERT_TRUE(b->wait_until([&] { return robust::editor_shown(*b); }));
  EXPECT_TRUE(none_of_the_boxes(*b));
  b->send_each({kF10, kRight, kEnter});  // Выход: the session ends, and its lock with it
  ASSERT_TRUE(b->wait_exit());

  // Any live process's lock on the file is told, and never waited for.
  const int fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  Session* c = start_in_dir();
  ASSERT_TRUE(c);
  ASSERT_TRUE(key_call_sign(*c));
  EXPECT_TRUE(shown(*c, kOpenElsewhere));
  ::close(fd);
}

TEST_F(Sessions, ASessionAloneLoadsAndSavesWithoutABox) {
  Session* a = start_in_dir();
  ASSERT_TRUE(a);
  ASSERT_TRUE(robust::open_editor(*a));
  ASSERT_TRUE(key_line(*a, "5", 4));
  a->send(kF2);
  ASSERT_TRUE(status_says(*a, "Saved RK3A.log"));
  // Its own save, and the same bytes put back under the name (a new file, a new time): no change.
  const std::string saved = robust::read_file(path());
  ASSERT_EQ(saved.size(), original_.size() + 29);
  ASSERT_EQ(::unlink(path().c_str()), 0);
  robust::write_file(path(), saved);
  ASSERT_TRUE(key_line(*a, "6", 5));
  a->send(kF2);
  EXPECT_TRUE(status_says(*a, "Saved RK3A.log"));
  EXPECT_TRUE(a->wait_until([&] { return robust::read_file(path()).size() == original_.size() + 2 * 29; }));
  // A file deleted behind the session's back loses nobody's work: written anew.
  ASSERT_EQ(::unlink(path().c_str()), 0);
  ASSERT_TRUE(key_line(*a, "7", 6));
  a->send(kF2);
  EXPECT_TRUE(status_says(*a, "Saved RK3A.log"));
  EXPECT_TRUE(none_of_the_boxes(*a));
  EXPECT_TRUE(recovery_files().empty());
  a->send_each({kF10, kRight, kEnter});  // Выход with the log saved: no question, the end
  EXPECT_TRUE(a->wait_exit());
}

}  // namespace
