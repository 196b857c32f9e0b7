// What the real program tells before or instead of loading a log: a file written with another key is
// refused and stays byte for byte as it was, newer recovery files are named before anything else is
// asked, and a short call sign's file is named without blanks while the old name is still found.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

constexpr char kWrongKeyBox[] = " RK3A.log was written with another key!! ";

class Notices : public ProgramTest {
 protected:
  void SetUp() override {
    ::unsetenv("LOGBOOK_KEY");  // the run's key comes from each case alone
    dir_ = robust::make_dir("logbook-notices");
    ASSERT_FALSE(dir_.empty());
    log_.lines = robust::ordinary_lines(5);
  }
  void TearDown() override {
    ProgramTest::TearDown();
    robust::remove_dir(dir_);
  }
  Session* start_in_dir(std::vector<std::string> args = {},
                        std::vector<std::pair<std::string, std::string>> env = {}) {
    Options o = program_options();
    o.dir = dir_;
    o.args = std::move(args);
    o.env = std::move(env);
    return start(o);
  }
  std::string path(const std::string& name = "RK3A.log") const { return dir_ + "/" + name; }
  // Sets a file's time of change to `ago` seconds before now.
  void age(const std::string& name, int ago) const {
    const timespec t[2] = {{std::time(nullptr) - ago, 0}, {std::time(nullptr) - ago, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), t, 0), 0);
  }
  // Keys the call sign RK3A in the Заявка pull-down, which loads its file.
  void key_call_sign(Session& s, const std::vector<std::string_view>& letters = {"R", "K", "3", "A"}) {
    ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(3, 16, 24) == "Open - F3"; }));
    std::vector<std::string_view> keys = {kRight, kRight, kEnter};
    keys.insert(keys.end(), letters.begin(), letters.end());
    keys.push_back(kEnter);
    s.send_each(keys);
  }

  std::string dir_;
  robust::LogFile log_;
};

TEST_F(Notices, AFileOfAnotherKeyIsRefusedAndStaysAsItWas) {
  struct Case {
    const char* what;
    const char* written_with;  // the key the file was written with
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
  } cases[] = {
      {"a typo in the key argument", "SecretKy", {"SeCretKy"}, {}},
      {"LOGBOOK_KEY forgotten", "SecretKy", {}, {}},
      {"a key that differs in its first byte", logbook::kBuiltinKey, {}, {{"LOGBOOK_KEY", "QzKqWmPj"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = log_.saved_bytes(c.written_with);
    robust::write_file(path(), bytes);
    Session* s = start_in_dir(c.args, c.env);
    ASSERT_TRUE(s);
    key_call_sign(*s);
    EXPECT_TRUE(text_at(*s, 26, 2, kWrongKeyBox));
    EXPECT_EQ(s->screen().text().find("SecretKy"), std::string::npos);
    s->send("x");
    // Nothing is offered and the editor does not open; leaving the program asks nothing either.
    EXPECT_TRUE(s->wait_until([&] { return s->screen().row_text(2, 26, 66) != kWrongKeyBox; }));
    s->settle(200);
    EXPECT_FALSE(robust::editor_shown(*s));
    EXPECT_EQ(s->screen().text().find("Create a new file"), std::string::npos);
    EXPECT_EQ(robust::read_file(path()), bytes);
    EXPECT_EQ(robust::files_in(dir_), std::vector<std::string>{"RK3A.log"});
    s->stop();
  }
}

TEST_F(Notices, NewerRecoveryFilesAreNamedBeforeAnythingIsAskedAndNothingIsLoadedFromThem) {
  robust::LogFile kept = log_;
  kept.lines = robust::ordinary_lines(9);
  const std::string newest = "RK3A.log.recovered-20261224-101500",
                    older = "RK3A.log.recovered-20261224-090000";
  const std::string box = " Unsaved lines: " + newest + " ";
  robust::write_file(path(newest), kept.saved_bytes());
  robust::write_file(path(older), kept.saved_bytes());
  age(older, 7200);

  // Without a log file: the notice, then nothing; the recovery file is not loaded, so the entry check
  // still fails and the editor neither opens nor offers a new file.
  Session* s = start_in_dir();
  ASSERT_TRUE(s);
  key_call_sign(*s);
  EXPECT_TRUE(text_at(*s, 25, 8, box));
  s->send("x");
  EXPECT_TRUE(s->wait_until([&] { return s->screen().row_text(8, 25, 25 + 51) != box; }));
  s->send_each({kRight, kEnter});
  s->settle(200);
  EXPECT_FALSE(robust::editor_shown(*s));
  EXPECT_EQ(s->screen().text().find("Create a new file"), std::string::npos);
  s->stop();

  // With a log file older than the newest recovery file: the notice, then the log file's own lines.
  robust::write_file(path(), log_.saved_bytes());
  age("RK3A.log", 3600);
  s = start_in_dir();
  ASSERT_TRUE(s);
  key_call_sign(*s);
  EXPECT_TRUE(text_at(*s, 25, 8, box));
  EXPECT_FALSE(robust::editor_shown(*s));
  s->send("x");
  ASSERT_TRUE(s->wait_until([&] { return robust::editor_shown(*s); }));
  EXPECT_TRUE(text_at(*s, 22, 23, "005"));  // the last of the log file's 5 lines, not of the 9 kept
  s->stop();

  // A log file newer than every recovery file: no notice.
  age(newest, 7200);
  s = start_in_dir();
  ASSERT_TRUE(s);
  key_call_sign(*s);
  ASSERT_TRUE(s->wait_until([&] { return robust::editor_shown(*s); }));
  EXPECT_EQ(s->screen().text().find("Unsaved lines"), std::string::npos);
  s->stop();
}

// A log file left empty by a rewrite that failed, with the whole log kept in the home directory: the
// notice names that file as ~/NAME before anything is loaded. A name too long for the row is shortened
// inside the box, its end kept behind "...", the box on one row of the screen.
TEST_F(Notices, RecoveryFilesInTheHomeDirectoryAndLongNamesAreNamedInsideTheBox) {
  const std::string home = dir_ + "/home";
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  const std::string kept = "RK3A.log.recovered-20261224-101500";
  robust::write_file(home + "/" + kept, log_.saved_bytes());
  robust::write_file(path(), "");
  age("RK3A.log", 3600);
  Session* s = start_in_dir({}, {{"HOME", home}});
  ASSERT_TRUE(s);
  key_call_sign(*s);
  const std::string box = " Unsaved lines: ~/" + kept + " ";
  EXPECT_TRUE(text_at(*s, 25, 8, box)) << s->report();
  s->stop();

  const std::string long_name = "RK3A.log.recovered-" + std::string(70, 'x') + "-end";
  robust::write_file(path(long_name), log_.saved_bytes());
  s = start_in_dir({}, {{"HOME", home}});
  ASSERT_TRUE(s);
  key_call_sign(*s);
  const std::string shortened = " Unsaved lines: ..." + long_name.substr(long_name.size() - 56) + " ";
  ASSERT_EQ(shortened.size(), 76u);
  EXPECT_TRUE(text_at(*s, 2, 8, shortened)) << s->report();
  EXPECT_EQ(s->screen().row_text(9, 2, 78).find("end"), std::string::npos) << "the box spilled over";
  s->stop();
}

TEST_F(Notices, AShortCallSignsFileHasNoBlankAndTheOldNameIsStillLoaded) {
  log_.call = con::cp866("Позывной      - R3A  ").c_str();
  const std::string old = log_.bytes();
  robust::write_file(path("R3A .log"), old);
  Session* s = start_in_dir();
  ASSERT_TRUE(s);
  key_call_sign(*s, {"R", "3", "A", " "});
  ASSERT_TRUE(s->wait_until([&] { return robust::editor_shown(*s); })) << "the old name was not loaded";
  EXPECT_TRUE(text_at(*s, 22, 23, "005"));
  s->send(kF2);
  ASSERT_TRUE(s->wait_until([&] { return robust::read_file(path("R3A.log")) == log_.saved_bytes(); }));
  EXPECT_EQ(robust::read_file(path("R3A .log")), old);  // the old file stays until the user removes it
  s->stop();
}

}  // namespace
