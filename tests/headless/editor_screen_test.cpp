// The editor's screen, cell by cell: frames and junctions, the header, the call sign, the input row, the
// earlier lines, the block's colours, the echo of a typed character, and the help window.
#include <array>
#include <string>

#include "logbook/status_line.h"
#include "tests/headless/editor_fixture.h"

namespace {

using namespace logbook;
using edtest::line_of;
using u16 = con::u16;
using con::u8;

constexpr u8 kBack = 0x17, kYellowBlue = 0x1E, kInput = 0x3F, kBlock = 0xF1, kBlockEcho = 0x31;

// What the screen should hold.
struct Picture {
  std::array<con::Cell, con::kCols * con::kRows> cells;
  con::Cell& at(int x, int y) { return cells[(y - 1) * con::kCols + (x - 1)]; }
  void fill(int x1, int y1, int x2, int y2, int ch, u8 attr) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) at(x, y) = {static_cast<u8>(ch), attr};
  }
  void text(int x, int y, const std::string& s, u8 attr) {
    for (char c : s) at(x++, y) = {static_cast<u8>(c), attr};
  }
  // corners tl, tr, bl, br, then the horizontal and the vertical edge.
  void box(int x1, int y1, int x2, int y2, std::array<int, 6> c, u8 attr) {
    fill(x1 + 1, y1, x2 - 1, y1, c[4], attr);
    fill(x1 + 1, y2, x2 - 1, y2, c[4], attr);
    fill(x1, y1 + 1, x1, y2 - 1, c[5], attr);
    fill(x2, y1 + 1, x2, y2 - 1, c[5], attr);
    at(x1, y1) = {static_cast<u8>(c[0]), attr};
    at(x2, y1) = {static_cast<u8>(c[1]), attr};
    at(x1, y2) = {static_cast<u8>(c[2]), attr};
    at(x2, y2) = {static_cast<u8>(c[3]), attr};
  }
  // A log line on a row, its columns where the editor shows them.
  void line(const std::string& l, int y, u8 attr) {
    for (int j = 0; j < 5; ++j) text(20 + win[j], y, l.substr(txt[j], wid[j] + 1), attr);
  }
};

// The editor's screen with no line drawn yet.
Picture frame(const std::string& callsign) {
  Picture p;
  p.fill(1, 1, 80, 25, 0xB0, kBack);
  p.box(1, 1, 80, 25, {218, 191, 192, 217, 196, 179}, kYellowBlue);
  p.box(18, 5, 62, 24, {201, 187, 200, 188, 205, 186}, kYellowBlue);
  p.fill(19, 7, 61, 7, 196, kYellowBlue);  // the header box's lower edge
  p.at(18, 7) = {0xC7, kYellowBlue};
  p.at(62, 7) = {0xB6, kYellowBlue};
  p.fill(19, 6, 61, 6, ' ', kYellowBlue);
  p.fill(19, 8, 61, 23, ' ', kYellowBlue);
  p.text(38, 3, callsign, kYellowBlue);
  p.text(19, 6, "   NN   Time    Call    Received    Sent   ", kYellowBlue);
  p.fill(20, 23, 59, 23, ' ', kInput);
  return p;
}

::testing::AssertionResult shows(const Picture& want) {
  int wrong = 0;
  std::string report;
  for (int y = 1; y <= con::kRows; ++y)
    for (int x = 1; x <= con::kCols; ++x) {
      const con::Cell& g = con::screen().at(x, y);
      const con::Cell& w = want.cells[(y - 1) * con::kCols + (x - 1)];
      if (g == w) continue;
      if (++wrong <= 6)
        report += std::string("(") + std::to_string(x) + "," + std::to_string(y) + ") " +
                  std::to_string(g.ch) + "/" + std::to_string(g.attr) + " not " + std::to_string(w.ch) + "/" +
                  std::to_string(w.attr) + "; ";
    }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " cells differ: " << report;
}

// The screen as the editor draws it around the log; the status line on row 4 has tests of its own, which
// also show that it changes no other cell.
class EditorScreen : public edtest::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    g_status.on = false;
  }
};

TEST_F(EditorScreen, ANewLogsScreen) {
  kb.key('y');
  run();
  Picture p = frame("UA1A ");
  p.line("001 0000 R    000001 000001", 23, kInput);
  EXPECT_TRUE(shows(p));
  EXPECT_TRUE(con::screen().cursor_visible());
  EXPECT_EQ(cursor_x(), 30);
  EXPECT_EQ(cursor_y(), 23);
}

TEST_F(EditorScreen, FifteenEarlierLinesAboveTheInputRow) {
  make_log(20);
  std::memcpy(g_entry.call + kCallValue, "RK3", 3);  // a three-character call keeps its blank
  std::memcpy(g_entry.call + kCallValue + 3, " ", 1);
  run();
  Picture p = frame("RK3  ");
  for (int i = 4; i <= 18; ++i) p.line(edtest::text(i), 8 + i - 4, kYellowBlue);
  p.line(edtest::text(19), 23, kInput);
  EXPECT_TRUE(shows(p));
}

TEST_F(EditorScreen, BlockCellsAndTheEchoOfACharacterTypedIntoThem) {
  make_log(20);
  // A block over Time of lines 17 to 19, fixed; then a digit typed into its last cell.
  kb.keys({con::kUp, con::kUp, con::kF4, con::kDown, con::kDown, con::kF4, static_cast<u16>('7')});
  run();
  Picture p = frame("UA1A ");
  for (int i = 4; i <= 18; ++i) p.line(edtest::text(i), 8 + i - 4, kYellowBlue);
  p.text(27, 21, "1200", kBlock);  // line 17
  p.text(27, 22, "1200", kBlock);  // line 18
  p.line(edtest::text(19), 23, kInput);
  p.text(27, 23, "120", kBlock);
  p.text(30, 23, "7", kBlockEcho);  // echoed blue on cyan, where printcur draws blue on white
  EXPECT_TRUE(shows(p));
  EXPECT_EQ(edtest::col(19, 1), "1207");
  EXPECT_EQ(cursor_x(), 35);  // after the "R" of Call
  kb.keys({static_cast<u16>('\t')});
  kb.keys({con::kUp, con::kDown});  // a redraw draws the cell as the block again
  run();
  EXPECT_EQ(at(30, 23).ch, '7');
  EXPECT_EQ(at(30, 23).attr, kBlock);
}

TEST_F(EditorScreen, TheHelpWindowAndTheScreenUnderIt) {
  make_log(1);
  kb.keys({con::kF1});
  con::Screen before{};
  con::Screen shown{};
  kb.on_read = [&](int n) {
    if (n == 0) before = con::screen();
    if (n == 1) shown = con::screen();
  };
  kb.keys({con::kRight});  // the key that closes the window, consumed whole
  run();
  kb.on_read = nullptr;
  Picture p;
  p.cells = before.cells;
  const u8 w = 0x1F;
  p.box(21, 9, 58, 19, {201, 187, 200, 188, 205, 186}, w);
  p.text(37, 9, " HELP ", w);
  p.fill(22, 10, 57, 18, ' ', w);
  const char* lines[] = {" F1  - Help Window ",
                         " F2  - Save current log ",
                         " F3  - Load existing file ",
                         " F4  - Mark block / fix block ",
                         " F5  - Unmark fixed block ",
                         " F6  - Renum next qso in log ",
                         " F10 - exit",
                         " Ctrl+Up arrow move  block Up",
                         " Ctrl+Down arrow move block Down"};
  for (int i = 0; i < 9; ++i) p.text(23, 10 + i, lines[i], w);
  for (int x = 22; x <= 59; ++x) p.at(x, 20).attr &= 7;  // the shadow
  for (int y = 10; y <= 19; ++y) p.at(59, y).attr &= 7;
  con::Screen was = con::screen();
  con::screen() = shown;
  EXPECT_TRUE(shows(p));
  EXPECT_FALSE(shown.cursor_visible());
  con::screen() = was;
  // Closed: the screen is back and the Right went with the window.
  EXPECT_TRUE(before.cells == con::screen().cells);
  EXPECT_EQ(g_log.column, 1);
  EXPECT_EQ(g_log.cursor, 3);
  EXPECT_TRUE(con::screen().cursor_visible());
  EXPECT_EQ(con::screen().win_left, 1);
  EXPECT_EQ(con::screen().win_bottom, 25);
}

TEST_F(EditorScreen, HelpWithoutMemorySaysErrorAndTheEditorGoesOn) {
  make_log(1);
  std::string said;
  kb.on_read = [&](int n) {
    if (n == 0) con::fail_allocations_after(0);
    if (n == 1) {
      con::fail_allocations_after(-1);
      said = row_text(30, 23, 6);  // at the cursor, on the last digit of Time
    }
  };
  kb.keys({con::kF1, static_cast<u16>('5')});
  run();
  kb.on_read = nullptr;
  EXPECT_EQ(said, "Error!");
  EXPECT_EQ(edtest::col(0, 1), "1205");
}

}  // namespace
