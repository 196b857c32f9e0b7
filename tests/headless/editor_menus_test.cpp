// The log editor reached through the menus of the whole program: opened by loading a call sign's log,
// F2 and F10 in it, F3 back to the call sign, and the block across a change of log.
#include <gtest/gtest.h>

#include "logbook/block.h"
#include "logbook/editor.h"
#include "logbook/log.h"
#include "tests/headless/app_support.h"

namespace {

using namespace app_test;
using con::u16;

class EditorMenus : public ::testing::Test {
 protected:
  TempDir dir;
  con::HeadlessDriver kb;
  LogFile file;  // RK3A.log: an entry the editor accepts and two lines

  // From the start: Enter on "Open - F3" reaches the call sign field; a call sign with a file loads it and
  // the menus go on to open the editor.
  void open_call(std::string_view value) {
    kb.key(con::kEnter);
    kb.text(value);
    kb.key(con::kEnter);
  }
  static std::string cells(int x, int y, int n) { return row_text(con::screen(), x, y, n); }
};

TEST_F(EditorMenus, ALoadedLogIsKeyedSavedAndLeft) {
  file.write("RK3A.log");
  open_call("rk3a");
  kb.key(con::kEnter);            // a new line after the two of the file
  kb.key(static_cast<u16>('5'));  // the time; the cursor then stands after the "R" of Call
  kb.key(con::kLeft);
  kb.text("ua9x");
  kb.keys({con::fkey(2), con::kF10});
  run_program();
  EXPECT_EQ(logbook::g_log.count, 3);
  EXPECT_EQ(std::string(logbook::g_log.lines[2]->s, 27), "003 1205 UA9X 000000 002003");
  EXPECT_EQ(logbook::g_log.unsaved, 0);
  std::string bytes = read_file("RK3A.log");
  ASSERT_EQ(bytes.size(), 498u + 23 + 22 + 22 + 3 * 29);
  EXPECT_EQ(bytes.substr(bytes.size() - 21), " UA9X 000000 002003\r\n");
  // Back on the menus: the editor's screen is gone and the bar shows again.
  EXPECT_EQ(con::screen().at(2, 2).ch, 176);
  EXPECT_TRUE(text_at(con::screen(), 49, 1, "  Отчет  ", 0x3F));
}

TEST_F(EditorMenus, F3GoesBackToTheCallSignAndANewLogIsOffered) {
  file.write("RK3A.log");
  open_call("rk3a");
  kb.key(con::fkey(3));
  kb.text("ua9x");  // into the call sign field that F3 led to; no file for it
  kb.key(con::kEnter);
  kb.key(con::kEnter);  // the Right that F3 left took the bar to Отчет: Enter opens the editor
  std::string asked;
  kb.on_read = [&](int) {
    if (kb.pending() == 1) asked = cells(29, 6, 21);  // before the answer is read
  };
  kb.key(static_cast<u16>('y'));
  run_program();
  EXPECT_EQ(asked, " Create a new file ? ");
  EXPECT_EQ(logbook::g_log.count, 1);
  EXPECT_EQ(std::string(logbook::g_log.lines[0]->s, 27), "001 0000 R    000001 000001");
  EXPECT_EQ(cells(38, 3, 5), "UA9X ");
  EXPECT_EQ(cells(22, 23, 3), "001");
}

TEST_F(EditorMenus, TheBlockStaysWhenAnotherLogIsLoaded) {
  file.write("RK3A.log");
  LogFile other;
  other.call = cp("Позывной      - UA9X ");
  other.lines.push_back("003 1202 UA4C 599003 599003");
  other.write("UA9X.log");
  open_call("rk3a");
  kb.keys({con::kUp, con::fkey(4), con::kRight, con::fkey(4), con::fkey(3)});  // line 0, Time and Call
  kb.text("ua9x");
  kb.key(con::kEnter);  // UA9X's log is read and the editor opens on it
  run_program();
  EXPECT_EQ(logbook::g_log.count, 3);
  EXPECT_EQ(logbook::g_block.state, logbook::kFixed);
  EXPECT_EQ(logbook::g_block.cells[1], 1);
  EXPECT_EQ(logbook::g_block.cells[2], 1);
  EXPECT_EQ(logbook::g_block.cells[3], 0);
  EXPECT_EQ(cells(38, 3, 5), "UA9X ");
  EXPECT_EQ(cells(27, 21, 4), "1200");  // line 0, two rows above the input row, in the block colours
  EXPECT_EQ(con::screen().at(27, 21).attr, 0xF1);
  EXPECT_EQ(con::screen().at(34, 21).attr, 0xF1);
  EXPECT_EQ(con::screen().at(43, 21).attr, 0x1E);
}

}  // namespace
