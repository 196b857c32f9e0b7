// What the program adds for a new team, in a real pseudo-terminal: the way out of the notice of a terminal
// too small (the usual 80x24 window), NO_COLOR, the page of the menus' keys, the further keys beside the
// help window, the hint beside a question and the status line's note of a block move that overwrites.
#include <sys/wait.h>

#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

constexpr const char* kCtrlY = "\x19";
constexpr const char* kCtrlZ = "\x1a";

class ScreenAdditionsPty : public robust::ProgramInDir {
 protected:
  ScreenAdditionsPty() : ProgramInDir("logbook-additions") {}

  Session* start_sized(int cols, int rows, std::vector<std::pair<std::string, std::string>> env = {}) {
    Options o = program_options();
    o.dir = dir_;
    o.cols = cols;
    o.rows = rows;
    o.env = std::move(env);
    return start(o);
  }
  static bool notice_shown(Session& s) {
    return s.screen().text().find("Make the window at least 80x25, or press F10 to leave") !=
           std::string::npos;
  }
};

// At 80x24 the notice says how to leave; F10 or Ctrl+C leaves at once with nothing loaded, status 0, the
// terminal as it was. Other keys do nothing there.
TEST_F(ScreenAdditionsPty, F10OrCtrlCLeavesTheNoticeOfA80x24Window) {
  for (std::string_view key : {kF10, kCtrlC}) {
    Session* s = start_sized(80, 24);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->wait_until([&] { return notice_shown(*s); })) << s->screen().text();
    s->send_each({"q", kEsc, kEnter});
    ASSERT_TRUE(s->running()) << "q, Esc and Enter do not leave";
    s->send(key);
    auto st = s->wait_exit();
    ASSERT_TRUE(st) << "still running after " << (key == kF10 ? "F10" : "Ctrl+C");
    EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 0) << describe_status(st);
    EXPECT_TRUE(terminal_put_back(*s));
    EXPECT_EQ(s->err_output(), "");
  }
  EXPECT_TRUE(robust::files_in(dir_).empty()) << "nothing written";
}

// With a log keyed and not saved, leaving from the notice keeps it in a recovery file, named on standard
// error, and the log file stays as it was.
TEST_F(ScreenAdditionsPty, LeavingTheNoticeWithAnUnsavedLogKeepsItInARecoveryFile) {
  robust::LogFile log;
  log.lines = robust::ordinary_lines(2);
  robust::write_file(dir_ + "/RK3A.log", log.bytes());
  Session* s = start_sized(80, 25);
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  s->send_each({"7"});
  s->resize(80, 24);
  ASSERT_TRUE(s->wait_until([&] { return notice_shown(*s); }));
  s->send(kF10);
  auto st = s->wait_exit();
  ASSERT_TRUE(st);
  EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 0) << describe_status(st);
  EXPECT_TRUE(terminal_put_back(*s));
  EXPECT_EQ(robust::read_file(dir_ + "/RK3A.log"), log.bytes());
  std::string kept;
  for (const std::string& f : robust::files_in(dir_))
    if (f.rfind("RK3A.log.recovered-", 0) == 0) kept = f;
  ASSERT_FALSE(kept.empty()) << "no recovery file";
  EXPECT_NE(s->err_output().find(kept), std::string::npos) << s->err_output();
  robust::LogFile keyed = log;
  keyed.lines[1][7] = '7';  // the last digit of line 2's time
  EXPECT_EQ(robust::read_file(dir_ + "/" + kept), keyed.saved_bytes()) << "the whole log, the digit keyed";
}

// NO_COLOR set and not empty: the menus without a colour, the highlight as reverse video; empty: colours.
TEST_F(ScreenAdditionsPty, NoColorGivesTheScreenWithoutColours) {
  for (const char* value : {"1", ""}) {
    Session* s = start_sized(80, 25, {{"NO_COLOR", value}});
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(3, 16, 24) == "Open - F3"; }));
    s->settle(50);
    const Cell bar = s->screen().cell(16, 1), mark = s->screen().cell(20, 1), shade = s->screen().cell(1, 10);
    if (*value) {
      // Grey or bright (bold) on black, or reverse video: no colour anywhere.
      for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
          const Cell c = s->screen().cell(x, y);
          ASSERT_TRUE(c.reverse || (c.bg == 0 && (c.fg == 7 || c.fg == 15))) << x << "," << y;
        }
      EXPECT_TRUE(mark.reverse && mark.bold) << "the highlight, white on cyan, as bold reverse video";
      EXPECT_TRUE(bar.bold && !bar.reverse) << "yellow on blue as bold";
      EXPECT_FALSE(shade.reverse || shade.bold) << "grey on blue as plain";
    } else {
      EXPECT_EQ(bar.fg, 14);
      EXPECT_EQ(bar.bg, 1);
      EXPECT_EQ(mark.bg, 3);
      EXPECT_FALSE(mark.reverse);
    }
    EXPECT_EQ(s->screen().row_text(1, 17, 24), "  Файл  ");
    s->stop();
  }
}

// F1 in the Файл pull-down shows the page of the menus' keys and any key takes it away; in the editor the
// help window has the further keys beside it; a question tells its keys; a block move that overwrites a
// line says so on the status line.
TEST_F(ScreenAdditionsPty, MenusPageHelpBesideTheWindowHintAndOverwriteNote) {
  robust::LogFile log;
  log.lines = robust::ordinary_lines(3);
  robust::write_file(dir_ + "/RK3A.log", log.bytes());
  Session* s = start_sized(80, 25);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(3, 16, 24) == "Open - F3"; }));
  s->settle(50);
  // Every cell and its colours (the dump without its first line, which tells where the hidden cursor is).
  auto cells = [&] {
    std::string d = s->screen().dump();
    return d.substr(d.find('\n'));
  };
  const std::string first = cells();
  s->send_each({kF1});
  EXPECT_TRUE(text_at(*s, 35, 9, " MENU KEYS "));
  EXPECT_TRUE(text_at(*s, 14, 14, "Open - F3   - runs the entry of Заявка used last"));
  s->send_each({"x"});
  EXPECT_TRUE(s->wait_until([&] { return cells() == first; })) << "the page is gone, nothing else";

  ASSERT_TRUE(robust::open_editor(*s));
  s->send_each({kF1});
  EXPECT_TRUE(text_at(*s, 23, 10, " F1  - Help Window "));
  EXPECT_TRUE(text_at(*s, 2, 11, " Shift+F6 - Sent"));
  EXPECT_TRUE(text_at(*s, 63, 11, " ZEBU - dupe"));
  s->send_each({"x"});
  EXPECT_TRUE(text_at(*s, 2, 11, "░░░░░░░░░░░░░░░░"));

  // Ctrl+Y asks; its hint stands on the status line while the box is up.
  s->send_each({kCtrlY});
  EXPECT_TRUE(text_at(*s, 3, 4, "Y/Д - yes, any other key - no"));
  s->send_each({"n"});
  EXPECT_TRUE(text_at(*s, 3, 4, "QSO 3/400"));

  // A block of Time on line 3, moved up over line 2's time.
  s->send_each({kF4, kF4, kCtrlUp});
  EXPECT_TRUE(text_at(*s, 3, 4, "Line 002 overwritten by the block (Ctrl+Z undoes)"));
  EXPECT_TRUE(text_at(*s, 27, 22, "1202")) << "line 2 holds line 3's time";
  s->send_each({kCtrlZ});
  EXPECT_TRUE(text_at(*s, 27, 22, "1201"));
  EXPECT_TRUE(text_at(*s, 17, 4, "Undone: block moved up"));

  // F3 to a call sign without a file, whose new log is offered: the hint under the box, in the menus'
  // background.
  s->send_each({kF3, "U", "A", "9", "X", kEnter, kEnter});
  EXPECT_TRUE(text_at(*s, 30, 6, "Create a new file ?"));
  EXPECT_TRUE(text_at(*s, 28, 9, " Y/Д - yes, any other key - no ░"));
  s->send_each({"n"});
  EXPECT_TRUE(text_at(*s, 28, 9, "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░"));
}

}  // namespace
