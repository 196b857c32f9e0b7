// What the program adds to its screens so that a new team finds its keys: the page of the menus' keys on
// F1, the further keys beside the editor's help window, and the hint beside a yes/no question (in the
// background under the box, on the status line in the editor). A whole session is played twice, with and
// without the additions: every cell that differs is one the screen without them holds as background, and
// the session goes the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logbook/status_line.h"
#include "myio1/message.h"
#include "tests/headless/app_support.h"

namespace {

using namespace app_test;
using con::u16;

const std::string kYesNo = cp("Y/Д - yes, any other key - no");
const std::string kYesNoCancel = cp("Y/Д - yes, Esc - cancel, any other key - no");

class ScreenAdditions : public ::testing::Test {
 protected:
  TempDir dir;

  // The keys of the session, each with a name for the shot taken before it is read.
  std::vector<u16> keys;
  std::vector<std::string> names;
  void then(const std::string& name, std::initializer_list<u16> k) {
    names.resize(keys.size());
    names.push_back(name);
    keys.insert(keys.end(), k);
  }
  void then_text(const std::string& name, std::string_view text) {
    names.resize(keys.size());
    names.push_back(name);
    for (char c : text) keys.push_back(con::key_for_char(static_cast<con::u8>(c)));
  }
  std::size_t at(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    ADD_FAILURE() << "no key named " << name;
    return 0;
  }

  void make_session() {
    LogFile().write("RK3A.log");
    then("page in the pull-down", {con::kF1});            // Файл's pull-down is open
    then_text("page closes", "x");                        // any key closes the page
    then("open", {con::kEnter});                          // "Open - F3": to the call sign
    then_text("call", "rk3a");                            // its file loads, the editor opens
    then("enter", {con::kEnter});                         //
    then("help", {con::fkey(1)});                         // the help window
    then_text("help closes", "x");                        //
    then("delete", {con::kCtrlY});                        // " Delete line 002 ? "
    then_text("delete answered", "n");                    //
    then_text("typed", "5");                              // the log is unsaved now
    then("leave", {con::kF10});                           // back on Отчет
    then("page on the bar", {con::kF1});                  //
    then_text("bar page closes", "x");                    //
    then("to exit", {con::kRight});                       // Выход reads a key of its own
    then("page on exit", {con::kF1});                     //
    then_text("exit page closes", "x");                   //
    then("exit", {con::kEnter, con::kEnter});             // " Log is not saved. Save it now ? "
    then("exit answered", {con::kEsc});                   // back on Выход
    then("to report", {con::kLeft});                      // Отчет reads a key of its own
    then("page on report", {con::kF1});                   //
    then_text("report page closes", "x");                 //
    then("to entry", {con::kLeft, con::kEnter});          // the call sign again
    then_text("new call", "ua9x");                        //
    then("new call entered", {con::kEnter});              // " Current log is not saved . Save ? "
    then_text("new call answered", "n");                  // dropped; UA9X has no file
    then("to report again", {con::kRight, con::kEnter});  // " Create a new file ? "
    then_text("create answered", "n");                    // back to Заявка
    names.resize(keys.size() + 1);
  }

  struct Run {
    std::vector<con::Screen> shots;  // before each key, and at the read after the last
    std::string call;                // the call sign string at the end
  };
  Run play(bool additions) {
    con::HeadlessDriver kb;
    Run r;
    kb.on_read = [&](int n) {
      if (n == 0 && !additions) {  // the run has set everything up: the additions are switched off
        logbook::g_status.on = false;
        myio1::g_box_hints = false;
      }
      r.shots.push_back(con::screen());
    };
    for (u16 k : keys) kb.key(k);
    EXPECT_EQ(run_program().kind, con::RunEnd::kScriptEnded);  // the last shot: the read after the last key
    r.call = logbook::g_entry.call;
    return r;
  }
};

TEST_F(ScreenAdditions, ChangeOnlyCellsTheScreenHoldsAsBackgroundAndNoStepOfTheSession) {
  make_session();
  const Run with = play(true), without = play(false);
  ASSERT_EQ(with.shots.size(), keys.size() + 1);
  ASSERT_EQ(without.shots.size(), with.shots.size());
  int added = 0;
  for (std::size_t i = 0; i < with.shots.size(); ++i) {
    const con::Screen &a = with.shots[i], &b = without.shots[i];
    for (int y = 1; y <= con::kRows; ++y)
      for (int x = 1; x <= con::kCols; ++x) {
        if (a.at(x, y) == b.at(x, y)) continue;
        ++added;
        ASSERT_EQ(b.at(x, y), (con::Cell{176, 0x17}))
            << "(" << x << "," << y << ") is no background cell, before key " << i << " (" << names[i] << ")";
      }
    EXPECT_EQ(a.cur_x, b.cur_x) << i;
    EXPECT_EQ(a.cur_y, b.cur_y) << i;
    EXPECT_EQ(a.cursor_visible(), b.cursor_visible()) << i;
  }
  EXPECT_GT(added, 0);
  EXPECT_EQ(with.call, without.call);
  EXPECT_EQ(with.call, cp("Позывной      - UA9X "));
}

TEST_F(ScreenAdditions, TheMenusKeysPageTheHelpsFurtherKeysAndTheQuestionsHints) {
  make_session();
  const Run r = play(true);
  ASSERT_EQ(r.shots.size(), keys.size() + 1);
  auto shot = [&](const std::string& name) -> const con::Screen& { return r.shots[at(name)]; };

  // F1 in a pull-down, on the bar, and at Выход and Отчет, which read a key of their own: the page.
  for (const char* closing : {"page closes", "bar page closes", "exit page closes", "report page closes"}) {
    const con::Screen& s = shot(closing);
    EXPECT_TRUE(text_at(s, 35, 9, " MENU KEYS ", 0x1F)) << closing;
    EXPECT_TRUE(text_at(s, 14, 10, "Left, Right - along the bar; the menu under it opens", 0x1F)) << closing;
    EXPECT_TRUE(text_at(s, 14, 14, "Open - F3   - runs the entry of Заявка used last", 0x1F)) << closing;
    EXPECT_TRUE(text_at(s, 14, 21, "Any key closes this page", 0x1F)) << closing;
  }
  // The key that closes it is used up: the screen is back as it was before F1.
  EXPECT_TRUE(shows(shot("open"), menus(1, kFile)));
  EXPECT_TRUE(shows(shot("to exit"), menus(4, kNone)));

  // The design's help window, and beside it what it does not name.
  const con::Screen& help = shot("help closes");
  EXPECT_TRUE(text_at(help, 23, 10, " F1  - Help Window ", 0x1F));
  const char* left[] = {" More keys:     ", " Shift+F6 - Sent", " Ctrl+Z - undo a", " Ctrl+Y - delete"};
  const int left_rows[] = {9, 11, 14, 17};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(text_at(help, 2, left_rows[i], left[i], 0x1F)) << left[i];
  const char* right[] = {" Typed in Call:  ", " ZEBU - dupe     ", " DUP0..DUP9 -    ", " Esc at Save ? - "};
  const int right_rows[] = {9, 11, 13, 17};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(text_at(help, 63, right_rows[i], right[i], 0x1F)) << right[i];

  // The questions' hints: on the editor's status line, and in the menus' background under the box.
  const con::Screen& del = shot("delete answered");
  EXPECT_EQ(row_text(del, 31, 13, 19), " Delete line 002 ? ");
  EXPECT_EQ(row_text(del, 3, 4, static_cast<int>(kYesNo.size())), kYesNo);
  EXPECT_EQ(row_text(shot("typed"), 3, 4, 10), "QSO 2/400 ") << "and gone with the box";
  struct Box {
    const char* shot;
    int x, y;  // the box's text
    const char* text;
    const std::string& hint;
  } boxes[] = {
      {"exit answered", 26, 6, " Log is not saved. Save it now ? ", kYesNoCancel},
      {"new call answered", 25, 8, " Current log is not saved . Save ? ", kYesNoCancel},
      {"create answered", 29, 6, " Create a new file ? ", kYesNo},
  };
  for (const Box& b : boxes) {
    const con::Screen& s = shot(b.shot);
    EXPECT_EQ(row_text(s, b.x, b.y, static_cast<int>(std::strlen(b.text))), b.text) << b.shot;
    EXPECT_TRUE(text_at(s, b.x, b.y + 3, con::cp866_to_utf8(b.hint), 0x1F)) << b.shot;
    EXPECT_EQ(s.at(b.x - 1, b.y + 3), (con::Cell{' ', 0x1F})) << b.shot << ": a blank on either side";
    EXPECT_EQ(s.at(b.x + static_cast<int>(b.hint.size()), b.y + 3), (con::Cell{' ', 0x1F})) << b.shot;
    EXPECT_EQ(s.at(b.x + static_cast<int>(b.hint.size()) + 1, b.y + 3), (con::Cell{176, 0x17})) << b.shot;
  }
  EXPECT_TRUE(shows(shot("to report"), menus(5, kNone))) << "Esc at the question: back on Выход, no hint";
}

}  // namespace
