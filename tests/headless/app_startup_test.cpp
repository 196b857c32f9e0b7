// The start of a run, the menu tree and the ways out of the program, driven through the headless console.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/alloc.h"
#include "logbook/block.h"
#include "logbook/dupe.h"
#include "logbook/log.h"
#include "logbook/logname.h"
#include "myio1/keyqueue.h"
#include "tests/headless/app_support.h"

namespace {

using namespace app_test;
using con::RunEnd;

class AppStartup : public ::testing::Test {
 protected:
  TempDir dir;
  con::HeadlessDriver kb;
  Shots shots;
  void SetUp() override { shots.attach(kb); }
};

TEST_F(AppStartup, FirstScreenIsTheBarWithTheFilePulldownOpen) {
  RunEnd end = run_program();
  EXPECT_EQ(end.kind, RunEnd::kScriptEnded);
  ASSERT_EQ(shots.at.size(), 1u);
  const con::Screen& s = shots.at[0];
  EXPECT_TRUE(shows(s, menus(1, kFile)));
  // The same, named the way a user sees it.
  EXPECT_TRUE(text_at(s, 17, 1, "  Файл  ", 0x3F));
  EXPECT_TRUE(text_at(s, 26, 1, "  Команда  ", 0x1E));
  EXPECT_TRUE(text_at(s, 59, 1, "  Выход  ", 0x1E));
  EXPECT_TRUE(text_at(s, 16, 3, "Open - F3", 0x3F));
  EXPECT_TRUE(text_at(s, 16, 4, "Save - F2", 0x1E));
  EXPECT_EQ(s.at(14, 2), (con::Cell{218, 0x1E}));
  EXPECT_EQ(s.at(26, 5), (con::Cell{217, 0x1E}));
  EXPECT_EQ(s.at(80, 25), (con::Cell{176, 0x17}));
  EXPECT_FALSE(s.cursor_visible());
}

TEST_F(AppStartup, ArrowsWalkFromPulldownToPulldownAndRestoreTheScreen) {
  using con::kLeft, con::kRight;
  kb.keys({kRight, kRight, kRight, kRight, kRight, kRight, kLeft, kLeft});
  run_program();
  const Picture want[] = {
      menus(1, kFile),  menus(2, kTeam),
      menus(3, kEntry), menus(4, kNone),  // Отчет waits for a key of its own
      menus(4, kNone),                    // ... which the first Right is: nothing moves
      menus(5, kNone),                    // Выход
      menus(1, kFile),                    // Right from Выход wraps to Файл
      menus(5, kNone),                    // and Left from Файл wraps back
      menus(4, kNone),
  };
  ASSERT_EQ(shots.at.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i)
    EXPECT_TRUE(shows(shots.at[i], want[i])) << "before key " << i;
}

TEST_F(AppStartup, PulldownsRememberTheirEntryAndUpDownWrap) {
  using con::kDown, con::kLeft, con::kRight, con::kUp;
  // Up from the first entry wraps to the last; the pull-down reopens on it after a walk round the bar.
  kb.keys({kRight, kUp, kRight, kLeft, kDown, kDown});
  run_program();
  ASSERT_EQ(shots.at.size(), 7u);
  EXPECT_TRUE(shows(shots.at[2], menus(2, kTeam, 3)));
  EXPECT_TRUE(shows(shots.at[4], menus(2, kTeam, 3)));
  EXPECT_TRUE(shows(shots.at[6], menus(2, kTeam, 2)));  // Down from the last wraps to the first, then on
}

TEST_F(AppStartup, ExitEntryWithAnEmptyLog) {
  using con::kEnter, con::kEsc, con::kLeft;
  struct Case {
    const char* what;
    std::vector<con::u16> keys;
    RunEnd::Kind kind;
  } cases[] = {
      {"Enter ends at once", {kLeft, kEnter}, RunEnd::kExited},
      {"Esc stays, then Enter is taken by the bar", {kLeft, kEsc, kEnter}, RunEnd::kScriptEnded},
      {"Esc stays, Enter reaches quit, which needs Enter", {kLeft, kEsc, kEnter, kEnter}, RunEnd::kExited},
  };
  for (const Case& c : cases) {
    con::HeadlessDriver driver;
    for (con::u16 k : c.keys) driver.key(k);
    RunEnd end = run_program();
    EXPECT_EQ(end.kind, c.kind) << c.what;
    if (c.kind == RunEnd::kExited) {
      EXPECT_EQ(end.status, 0) << c.what;
      EXPECT_EQ(driver.pending(), 0u) << c.what;
      // Cleared, the cursor back and the colours the shell had.
      EXPECT_TRUE(con::screen().cursor_visible()) << c.what;
      EXPECT_EQ(con::screen().attr, 0x07) << c.what;
      EXPECT_EQ(con::screen().at(40, 12).ch, ' ') << c.what;
      EXPECT_EQ(con::screen().at(17, 1).ch, ' ') << c.what;
    }
  }
}

TEST_F(AppStartup, AltKeypad45EndsTheBarAtOnceOnABlackScreen) {
  for (con::u16 first : {con::kEsc, con::kLeft}) {  // read by the bar itself, or by the exit entry
    con::HeadlessDriver driver;
    driver.keys({first, con::kAltKeypad45, con::kEnter});
    RunEnd end = run_program();
    EXPECT_EQ(end.kind, RunEnd::kReturned);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(driver.pending(), 1u);  // nothing read after it
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(con::screen().at(x, y), (con::Cell{' ', 0x0F})) << x << "," << y;
    EXPECT_FALSE(con::screen().cursor_visible());
    EXPECT_EQ(logbook::g_team.members[0], nullptr);  // the run's data is released
    EXPECT_EQ(logbook::g_log.lines, nullptr);
  }
}

TEST_F(AppStartup, OpenGoesToTheCurrentEntryOfTheEntryPulldown) {
  using con::kDown, con::kEnter, con::kEsc, con::kLeft;
  // First the call sign field; after the position number was edited, the position field.
  kb.keys({kEnter, kEsc, kDown, kEnter, kEsc, kLeft, kLeft, kEnter});
  run_program();
  ASSERT_EQ(shots.at.size(), 9u);
  const con::Screen& call_field = shots.at[1];
  EXPECT_TRUE(text_at(call_field, 38, 1, "  Заявка  ", 0x3F));
  EXPECT_TRUE(text_at(call_field, 50, 3, "NONE ", 0x3E));
  EXPECT_TRUE(call_field.cursor_visible());
  EXPECT_EQ(call_field.cur_x, 53);
  EXPECT_EQ(call_field.cur_y, 3);
  const con::Screen& position_field = shots.at[8];
  EXPECT_TRUE(text_at(position_field, 38, 1, "  Заявка  ", 0x3F));
  EXPECT_TRUE(text_at(position_field, 52, 4, "0 ", 0x3E));
  EXPECT_EQ(position_field.cur_x, 52);
  EXPECT_EQ(position_field.cur_y, 4);
}

TEST_F(AppStartup, EveryRunStartsFromTheSameState) {
  using con::kDown, con::kEnter, con::kRight;
  // A run that keys a name for member 2 and leaves the Команда pull-down on entry 2.
  kb.keys({kRight, kDown, kEnter});
  kb.text("Петров");
  kb.keys({kEnter, kEnter, kEnter, kEnter, kEnter, con::kLeft});
  run_program();
  ASSERT_NE(logbook::g_team.members[1], nullptr);
  ASSERT_EQ(logbook::g_team.members[1]->full_name[0], cp("П")[0]);

  // What an earlier run can leave behind: a key in the queue, a block, duplicate settings, a position, the
  // file a load read.
  myio1::myungetch(kRight);
  logbook::remember_loaded("RK3A.log", "rk3a.LOG");
  logbook::g_dupe.on = 1;
  logbook::g_dupe.window = 9;
  logbook::g_block.state = logbook::kFixed;
  logbook::g_block.cells[7] = 1;
  logbook::g_block.left = logbook::g_block.right = 2;
  logbook::g_block.top = logbook::g_block.bottom = 1;
  logbook::g_log.line = 5;
  logbook::g_log.column = 3;
  logbook::g_log.cursor = 2;
  logbook::g_log.unsaved = 1;

  con::HeadlessDriver again;
  Shots second;
  second.attach(again);
  again.key(kRight);
  run_program();
  ASSERT_EQ(second.at.size(), 2u);
  EXPECT_TRUE(shows(second.at[0], menus(1, kFile)));
  EXPECT_TRUE(shows(second.at[1], menus(2, kTeam, 1)));
  EXPECT_EQ(logbook::g_team.members[1]->full_name[0], '\0');
  EXPECT_EQ(std::string(logbook::g_entry.call), kNoneCall);
  EXPECT_EQ(logbook::g_log.count, 0);
  EXPECT_EQ(logbook::g_dupe.on, 0);
  EXPECT_EQ(logbook::g_dupe.window, 5);
  EXPECT_EQ(logbook::g_block.state, logbook::kNoBlock);
  EXPECT_EQ(logbook::g_block.cells[7], 0);
  EXPECT_EQ(logbook::g_block.left + logbook::g_block.right + logbook::g_block.top + logbook::g_block.bottom,
            0);
  EXPECT_EQ(logbook::g_log.line + logbook::g_log.column + logbook::g_log.cursor + logbook::g_log.unsaved, 0);
  EXPECT_EQ(logbook::save_name("RK3A.log"), "RK3A.log");  // not the earlier run's file
}

TEST_F(AppStartup, HelpAndVersionPrintAndTouchNothing) {
  struct Case {
    const char* arg;
    std::vector<std::string> wanted;
  } cases[] = {
      {"--help", {"Usage: logbook [--] [KEY]", "LOGBOOK_KEY", "CALL.log", "current directory", "F2", "Esc"}},
      {"-h", {"Usage: logbook [--] [KEY]"}},
      {"--version", {std::string("logbook ") + LOGBOOK_VERSION + "\n"}},
  };
  for (const Case& c : cases) {
    con::HeadlessDriver driver;
    driver.key(con::kEnter);
    testing::internal::CaptureStdout();
    RunEnd end = run_program({c.arg});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(end.kind, RunEnd::kReturned) << c.arg;
    EXPECT_EQ(end.status, 0) << c.arg;
    for (const std::string& w : c.wanted) EXPECT_NE(out.find(w), std::string::npos) << c.arg << ": " << w;
    // Every line fits an 80-column terminal: characters counted, not UTF-8 bytes.
    std::size_t start = 0;
    for (std::size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
      std::string line = out.substr(start, end - start);
      auto chars = std::count_if(line.begin(), line.end(), [](char ch) { return (ch & 0xC0) != 0x80; });
      EXPECT_LE(chars, 80) << c.arg << ": " << line;
      start = end + 1;
    }
    EXPECT_EQ(driver.pending(), 1u) << c.arg;
    EXPECT_EQ(con::screen().at(1, 1), (con::Cell{' ', 0x07})) << c.arg;
  }
}

TEST_F(AppStartup, RefusedKeyEndsWithStatus2BeforeTheScreen) {
  const std::string key(40, 'K');  // longer than the key buffer takes
  kb.key(con::kEnter);
  testing::internal::CaptureStderr();
  RunEnd end = run_program({key});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(end.kind, RunEnd::kReturned);
  EXPECT_EQ(end.status, 2);
  EXPECT_EQ(err.rfind("logbook: ", 0), 0u) << err;
  EXPECT_EQ(err.find("logbook: ", 1), std::string::npos) << err;  // named once
  EXPECT_EQ(err.find(key), std::string::npos);
  EXPECT_EQ(kb.pending(), 1u);
  EXPECT_TRUE(shots.at.empty());
  EXPECT_EQ(con::screen().at(40, 12), (con::Cell{' ', 0x07}));
}

TEST_F(AppStartup, FailedStartAllocationEndsWithStatus1AndDrawsNothing) {
  // The log table, three records and three entry strings: each one failing in turn.
  for (long n = 0; n < 7; ++n) {
    con::HeadlessDriver driver;
    driver.key(con::kEnter);
    testing::internal::CaptureStderr();
    con::fail_allocations_after(n);
    RunEnd end = run_program();
    con::fail_allocations_after(-1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(end.kind, RunEnd::kReturned) << n;
    EXPECT_EQ(end.status, 1) << n;
    EXPECT_EQ(err.rfind("logbook: ", 0), 0u) << n << ": " << err;
    EXPECT_EQ(driver.pending(), 1u) << n;
    EXPECT_EQ(con::screen().at(40, 12), (con::Cell{' ', 0x07})) << n;
    EXPECT_EQ(logbook::g_team.members[0], nullptr) << n;  // what was allocated before the failure is released
    EXPECT_EQ(logbook::g_log.lines, nullptr) << n;
  }
  // The next run starts normally.
  con::HeadlessDriver driver;
  EXPECT_EQ(run_program().kind, RunEnd::kScriptEnded);
  EXPECT_EQ(con::screen().at(17, 1), (con::Cell{' ', 0x3F}));
}

}  // namespace
