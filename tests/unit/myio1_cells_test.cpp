// Screen cells, frames and shadows, the highlight run, blank handling, the key queue and the yes/no box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "console/alloc.h"
#include "console/conio.h"
#include "console/headless.h"
#include "console/keys.h"
#include "console/screen.h"
#include "myio1/cells.h"
#include "myio1/cursor_text.h"
#include "myio1/keyqueue.h"
#include "myio1/message.h"

namespace {

using con::Cell;
using con::screen;
using namespace myio1;

constexpr u8 kBack = 0xCE;  // yellow on red with the blink bit: darkening leaves brown on black, 6

class Myio1Cells : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_toolkit();
    // A patterned background, so that a cell drawn or darkened in the wrong place shows.
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) screen().at(x, y) = Cell{static_cast<u8>('a' + (x + y) % 26), kBack};
  }
  void TearDown() override { con::fail_allocations_after(-1); }
  static Cell back(int x, int y) { return Cell{static_cast<u8>('a' + (x + y) % 26), kBack}; }
  static Cell dark(int x, int y) { return Cell{static_cast<u8>('a' + (x + y) % 26), kBack & 7}; }

  con::HeadlessDriver kb;
};

TEST(Myio1Attributes, ForegroundLowNibbleBackgroundHighNibble) {
  struct Case {
    u8 fg, bg, attr;
  } cases[] = {{14, 1, 0x1E}, {15, 3, 0x3F}, {1, 1, 0x11}, {14, 3, 0x3E}, {7, 1, 0x17}, {0, 7, 0x70}};
  for (const Case& c : cases) EXPECT_EQ(c2a(c.fg, c.bg), c.attr) << int(c.fg) << "," << int(c.bg);
}

TEST_F(Myio1Cells, PutChAndFillWinWriteCharacterAndAttribute) {
  put_ch(80, 25, 0x1F, 'Z');
  EXPECT_EQ(screen().at(80, 25), (Cell{'Z', 0x1F}));
  fill_win(3, 4, 6, 5, '#', 0x3E);
  for (int y = 4; y <= 5; ++y)
    for (int x = 3; x <= 6; ++x) EXPECT_EQ(screen().at(x, y), (Cell{'#', 0x3E})) << x << "," << y;
  EXPECT_EQ(screen().at(7, 4), back(7, 4));
  EXPECT_EQ(screen().at(3, 6), back(3, 6));
  fill_win(78, 1, 81, 1, '#', 0x3E);  // not wholly on the screen: nothing
  fill_win(6, 1, 5, 1, '#', 0x3E);    // corners out of order: nothing
  EXPECT_EQ(screen().at(78, 1), back(78, 1));
  EXPECT_EQ(screen().at(5, 1), back(5, 1));
}

TEST_F(Myio1Cells, FillWinAndShadowDrawNothingWithoutTheirBuffer) {
  con::fail_allocations_after(0);
  fill_win(3, 4, 6, 5, '#', 0x3E);
  shadow(10, 10, 20, 10);
  for (int x = 3; x <= 20; ++x) {
    EXPECT_EQ(screen().at(x, 4), back(x, 4));
    EXPECT_EQ(screen().at(x, 10), back(x, 10));
  }
}

TEST_F(Myio1Cells, PutStrWritesInTheAttributeAndPutsTheCursorBack) {
  con::gotoxy(7, 9);
  put_str(20, 3, "abc", 0x4F);
  EXPECT_EQ(screen().at(20, 3), (Cell{'a', 0x4F}));
  EXPECT_EQ(screen().at(22, 3), (Cell{'c', 0x4F}));
  EXPECT_EQ(screen().at(23, 3), back(23, 3));
  EXPECT_EQ(screen().cur_x, 7);
  EXPECT_EQ(screen().cur_y, 9);
  EXPECT_EQ(screen().attr, 0x4F);  // the current attribute stays changed
}

TEST_F(Myio1Cells, MarkRecoloursARunThatLeavesOneCellAfterIt) {
  mark(1, 5, 0x70, 79);
  for (int x = 1; x <= 79; ++x) EXPECT_EQ(screen().at(x, 5), (Cell{back(x, 5).ch, 0x70})) << x;
  EXPECT_EQ(screen().at(80, 5), back(80, 5));
  struct Refused {
    u8 x, y, len;
  } refused[] = {{1, 6, 80}, {2, 6, 79}, {0, 6, 3}, {5, 0, 3}, {5, 26, 3}};
  for (const Refused& r : refused) {
    mark(r.x, r.y, 0x70, r.len);
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(screen().at(x, 6).attr, kBack) << int(r.x) << " " << int(r.len);
  }
  mark(70, 6, 0x70, 0);  // an empty run changes nothing
  EXPECT_EQ(screen().at(70, 6), back(70, 6));
}

TEST_F(Myio1Cells, ShadowDarkensAllButTheStripsLastCell) {
  shadow(10, 3, 14, 3);  // a row strip
  for (int x = 10; x <= 13; ++x) EXPECT_EQ(screen().at(x, 3), dark(x, 3)) << x;
  EXPECT_EQ(screen().at(14, 3), back(14, 3));
  shadow(20, 3, 20, 6);  // a column strip
  for (int y = 3; y <= 5; ++y) EXPECT_EQ(screen().at(20, y), dark(20, y)) << y;
  EXPECT_EQ(screen().at(20, 6), back(20, 6));
}

TEST_F(Myio1Cells, ShadowSetsTheWholeScreenWindowEvenWhenItRefusesTheStrip) {
  con::window(5, 5, 20, 10);
  shadow(75, 3, 81, 3);
  EXPECT_EQ(screen().win_left, 1);
  EXPECT_EQ(screen().win_bottom, 25);
  EXPECT_EQ(screen().at(75, 3), back(75, 3));
}

TEST_F(Myio1Cells, EachStyleDrawsItsFrameCharacters) {
  struct Style {
    u8 style, tl, tr, bl, br, h, v;
  } styles[] = {{0, 218, 191, 192, 217, 196, 179}, {1, 201, 187, 200, 188, 205, 186},
                {2, 214, 183, 211, 189, 196, 186}, {3, 213, 184, 212, 190, 205, 179},
                {4, 218, 191, 192, 217, 196, 179}, {5, 201, 187, 200, 188, 205, 186},
                {6, 214, 183, 211, 189, 196, 186}, {7, 213, 184, 212, 190, 205, 179}};
  for (const Style& s : styles) {
    SetUp();
    textbar(10, 5, 14, 8, s.style, 0x1E);
    SCOPED_TRACE(int(s.style));
    EXPECT_EQ(screen().at(10, 5), (Cell{s.tl, 0x1E}));
    EXPECT_EQ(screen().at(14, 5), (Cell{s.tr, 0x1E}));
    EXPECT_EQ(screen().at(10, 8), (Cell{s.bl, 0x1E}));
    EXPECT_EQ(screen().at(14, 8), (Cell{s.br, 0x1E}));
    for (int x = 11; x <= 13; ++x) {
      EXPECT_EQ(screen().at(x, 5), (Cell{s.h, 0x1E}));
      EXPECT_EQ(screen().at(x, 8), (Cell{s.h, 0x1E}));
    }
    for (int y = 6; y <= 7; ++y) {
      EXPECT_EQ(screen().at(10, y), (Cell{s.v, 0x1E}));
      EXPECT_EQ(screen().at(14, y), (Cell{s.v, 0x1E}));
      EXPECT_EQ(screen().at(12, y), back(12, y));  // the interior is not touched
    }
    EXPECT_EQ(screen().at(15, 6).attr, s.style >= 4 ? (kBack & 7) : kBack);
    EXPECT_EQ(screen().at(11, 9).attr, s.style >= 4 ? (kBack & 7) : kBack);
  }
}

TEST_F(Myio1Cells, ShadowOfABoxIsOneCellWideBelowAndRight) {
  textbar(3, 8, 77, 18, 5, 0x1E);
  for (int x = 1; x <= 80; ++x) {
    bool shaded = x >= 4 && x <= 78;
    EXPECT_EQ(screen().at(x, 19), shaded ? dark(x, 19) : back(x, 19)) << x;
    EXPECT_EQ(screen().at(x, 20), back(x, 20)) << x;
  }
  for (int y = 1; y <= 25; ++y) {
    bool shaded = y >= 9 && y <= 19;
    EXPECT_EQ(screen().at(78, y), shaded ? dark(78, y) : back(78, y)) << y;
    EXPECT_EQ(screen().at(79, y), back(79, y)) << y;
  }
}

TEST_F(Myio1Cells, BoxesAtTheScreenEdges) {
  textbar(1, 1, 80, 25, 4, 0x1E);  // the whole screen: a frame and no shadow
  EXPECT_EQ(screen().at(1, 1), (Cell{218, 0x1E}));
  EXPECT_EQ(screen().at(80, 25), (Cell{217, 0x1E}));
  EXPECT_EQ(screen().at(40, 25), (Cell{196, 0x1E}));
  EXPECT_EQ(screen().at(80, 12), (Cell{179, 0x1E}));
  EXPECT_EQ(screen().at(2, 2), back(2, 2));

  SetUp();
  textbar(10, 5, 79, 10, 4, 0x1E);  // x2 = 79: only column 80, rows 6 to 10, is darkened
  for (int y = 1; y <= 25; ++y)
    EXPECT_EQ(screen().at(80, y), (y >= 6 && y <= 10) ? dark(80, y) : back(80, y)) << y;
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(screen().at(x, 11), back(x, 11)) << x;

  SetUp();
  textbar(10, 5, 11, 8, 0, 0x1E);  // two wide: no edge cells between the corners
  EXPECT_EQ(screen().at(10, 5), (Cell{218, 0x1E}));
  EXPECT_EQ(screen().at(11, 5), (Cell{191, 0x1E}));
  EXPECT_EQ(screen().at(10, 8), (Cell{192, 0x1E}));
  EXPECT_EQ(screen().at(11, 8), (Cell{217, 0x1E}));
  EXPECT_EQ(screen().at(11, 6), (Cell{179, 0x1E}));
  EXPECT_EQ(screen().at(9, 5), back(9, 5));
  EXPECT_EQ(screen().at(12, 5), back(12, 5));
}

TEST(Myio1Text, LastchFindsTheLastCharacterThatIsNeitherBlankNorControl) {
  struct Case {
    const char* text;
    u8 pos;
  } cases[] = {{"ABC  ", 2},       {"A", 0},         {"", 0},   {"   ", 0},  {"A\t", 0},
               {"AB\x7F\x01 ", 1}, {"\x84\xA4 ", 1}, {" B", 1}, {"A B\n", 2}};
  for (const Case& c : cases) EXPECT_EQ(lastch(c.text), c.pos) << '"' << c.text << '"';
}

TEST(Myio1Text, SameTextIgnoresOnlyTrailingBlanksAndStopsAtTheSize) {
  struct Case {
    const char* a;
    std::size_t a_size;
    const char* b;
    bool same;
  } cases[] = {
      {"Ab", 8, "Ab     ", true}, {"Ab\x01 ", 8, "Ab", true}, {"", 8, "   ", true},
      {"Abxx", 2, "Ab", true},  // a field without a terminator ends at its size
      {" Ab", 8, "Ab", false},  // leading blanks are part of the text
      {"Ab", 8, "Abc", false},    {"A b", 8, "Ab", false},    {"\x84", 8, "\xA4", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_text(c.a, c.a_size, c.b, 16), c.same) << '"' << c.a << "\" \"" << c.b << '"';
    EXPECT_EQ(same_text(c.b, 16, c.a, c.a_size), c.same) << '"' << c.b << "\" \"" << c.a << '"';
  }
}

TEST(Myio1Text, LeftsMovesLeadingBlanksToTheEnd) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"  AB", "AB  "}, {"   ", "   "}, {"", ""}, {" A B", "A B "}, {"\tA", "\tA"}, {"12", "12"}};
  for (const Case& c : cases) {
    char buf[16];
    std::strcpy(buf, c.in);
    lefts(buf);
    EXPECT_STREQ(buf, c.out) << '"' << c.in << '"';
  }
}

TEST(Myio1Text, StrcutSplitsAfterNCharacters) {
  char head[16], rest[16];
  strcut(3, "ABCDEF", rest, head);
  EXPECT_STREQ(head, "ABC");
  EXPECT_STREQ(rest, "DEF");
  strcut(9, "AB", rest, head);  // beyond the end: all of it, never past its terminator
  EXPECT_STREQ(head, "AB");
  EXPECT_STREQ(rest, "");
}

TEST_F(Myio1Cells, CursorOnShowsAnUnderlineAndOffHidesIt) {
  cur_off();
  EXPECT_FALSE(screen().cursor_visible());
  cur_on();
  EXPECT_TRUE(screen().cursor_visible());
  EXPECT_EQ(screen().cursor_start, 6);
  EXPECT_EQ(screen().cursor_end, 7);
}

TEST_F(Myio1Cells, KeyQueueIsLastInFirstOutInFrontOfTheKeyboard) {
  myungetch(con::kEnter);
  myungetch(con::kRight);
  myungetch(con::kRight);
  EXPECT_EQ(mybioskey(), con::kRight);
  EXPECT_EQ(mybioskey(), con::kRight);
  EXPECT_EQ(mybioskey(), con::kEnter);
  EXPECT_THROW(mybioskey(), con::ScriptEnd);  // the fourth read waits for the keyboard

  kb.keys({con::kF3});
  myungetch(con::kLeft);
  EXPECT_EQ(mybioskey(), con::kLeft);
  EXPECT_EQ(mybioskey(), con::kF3);
}

TEST_F(Myio1Cells, ElevenPushesLoseTheFirstAndKeepTheOtherTen) {
  for (u16 k = 1; k <= 11; ++k) EXPECT_EQ(myungetch(k), 0);
  for (u16 k = 11; k >= 2; --k) EXPECT_EQ(mybioskey(), k);
  EXPECT_THROW(mybioskey(), con::ScriptEnd);

  myungetch(con::kEnter);
  reset_toolkit();  // a new run starts with an empty queue
  EXPECT_THROW(mybioskey(), con::ScriptEnd);
}

// The yes/no box of the save question: 35 characters from (24, 7).
constexpr const char* kQuestion = " Current log is not saved . Save ? ";

TEST_F(Myio1Cells, MessageDrawsItsBoxWithShadowAndPutsTheScreenBack) {
  ASSERT_EQ(std::strlen(kQuestion), 35u);
  con::window(3, 3, 30, 20);
  auto before = screen().cells;
  bool seen = false;
  kb.on_read = [&](int) {
    seen = true;
    EXPECT_EQ(screen().at(24, 7), (Cell{218, 0x1E}));
    EXPECT_EQ(screen().at(60, 7), (Cell{191, 0x1E}));
    EXPECT_EQ(screen().at(60, 9), (Cell{217, 0x1E}));
    EXPECT_EQ(screen().at(24, 8), (Cell{179, 0x1E}));
    EXPECT_EQ(screen().at(25, 8), (Cell{' ', 0x1F}));
    EXPECT_EQ(screen().at(26, 8), (Cell{'C', 0x1F}));
    EXPECT_EQ(screen().at(59, 8), (Cell{' ', 0x1F}));
    EXPECT_EQ(screen().at(60, 8), (Cell{179, 0x1E}));
    for (int y = 8; y <= 10; ++y) EXPECT_EQ(screen().at(61, y), dark(61, y)) << y;
    for (int x = 25; x <= 61; ++x) EXPECT_EQ(screen().at(x, 10), dark(x, 10)) << x;
    EXPECT_EQ(screen().at(24, 10), back(24, 10));
    EXPECT_EQ(screen().at(62, 8), back(62, 8));
    EXPECT_EQ(screen().at(61, 7), back(61, 7));
  };
  kb.text("n");
  EXPECT_EQ(message(24, 7, kQuestion), 0);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(screen().cells == before);
  EXPECT_EQ(screen().attr, 0x1F);
  EXPECT_EQ(screen().win_left, 1);
  EXPECT_EQ(screen().win_right, 80);
}

TEST_F(Myio1Cells, MessageAnswers) {
  struct Case {
    const char* name;
    u16 key;
    i16 answer;
  } cases[] = {{"y", con::key_for_char('y'), 1},
               {"Y", con::key_for_char('Y'), 1},
               {"De", con::key_for_char(132), 1},
               {"de", con::key_for_char(164), 1},
               {"N", con::key_for_char('N'), 0},
               {"Enter", con::kEnter, 0},
               {"Esc", con::kEsc, 0},
               {"Space", con::kSpace, 0},
               {"F1", con::kF1, 0},
               {"Del", con::kDel, 0},
               {"scan 89", 0x5900, 0}};  // an extended key whose scan code is the code of Y is no yes
  for (const Case& c : cases) {
    con::HeadlessDriver local;
    local.keys({c.key, con::kEsc});
    EXPECT_EQ(message(10, 10, "Save ?"), c.answer) << c.name;
    EXPECT_EQ(con::getch(), 27) << c.name << ": nothing of the answer is left behind";
  }
}

// The question that Esc takes back answers as message does, but for Esc.
TEST_F(Myio1Cells, AskTellsCancelFromNo) {
  struct Case {
    const char* name;
    u16 key;
    Answer answer;
  } cases[] = {{"y", con::key_for_char('y'), Answer::yes},
               {"De", con::key_for_char(132), Answer::yes},
               {"de", con::key_for_char(164), Answer::yes},
               {"Esc", con::kEsc, Answer::cancel},
               {"N", con::key_for_char('N'), Answer::no},
               {"Enter", con::kEnter, Answer::no},
               {"F1", con::kF1, Answer::no},
               {"scan 1", 0x0100, Answer::no}};
  for (const Case& c : cases) {
    con::HeadlessDriver local;
    local.keys({c.key, con::kEnter});
    auto before = screen().cells;
    EXPECT_EQ(ask(10, 10, "Save ?"), c.answer) << c.name;
    EXPECT_TRUE(screen().cells == before) << c.name;
    EXPECT_EQ(con::getch(), 13) << c.name << ": nothing of the answer is left behind";
  }
}

TEST_F(Myio1Cells, MessageWithoutItsSaveBufferIsShownAndAnsweredAndLeftStanding) {
  con::fail_allocations_after(0);  // the save buffer, and every buffer after it
  bool seen = false;
  kb.on_read = [&](int) {
    seen = true;
    EXPECT_EQ(screen().at(11, 11), (Cell{'S', 0x1F}));
    EXPECT_EQ(screen().at(10, 10), (Cell{218, 0x1E}));
  };
  kb.text("y");
  EXPECT_EQ(message(10, 10, "Save ?"), 1);
  EXPECT_TRUE(seen);
  EXPECT_EQ(screen().at(11, 11), (Cell{'S', 0x1F}));  // nothing to put back
}

// A question tells its keys in the row under the box's shadow, a blank either side, where all those cells
// are the background; a box that asks nothing tells none; a place of the caller's own takes it instead.
TEST_F(Myio1Cells, AQuestionsHintStandsInTheBackgroundUnderItOrInThePlaceGiven) {
  const std::string yes_no = con::utf8_to_cp866("Y/Д - yes, any other key - no");
  const std::string cancel = con::utf8_to_cp866("Y/Д - yes, Esc - cancel, any other key - no");
  const int n = static_cast<int>(cancel.size());
  auto row = [](int x, int y, int len) {
    std::string r;
    for (int i = 0; i < len; ++i) r += static_cast<char>(screen().at(x + i, y).ch);
    return r;
  };
  auto background = [] { fill_win(1, 1, 80, 25, 176, c2a(7, 1)); };
  struct Case {
    const char* name;
    int kind;                 // 0 message, 1 question, 2 ask
    int spoil_x;              // a cell under the hint that is no background; 0: none
    const std::string* hint;  // what row 14 shows from column 11; null: the background
  } cases[] = {
      {"question", 1, 0, &yes_no},
      {"ask", 2, 0, &cancel},
      {"message", 0, 0, nullptr},
      {"blank's cell spoilt", 2, 10, nullptr},
      {"last cell spoilt", 2, 11 + n, nullptr},
      {"next cell spoilt", 2, 12 + n, &cancel},
  };
  for (const Case& c : cases) {
    con::HeadlessDriver local;  // a fresh console, then the background
    background();
    if (c.spoil_x) screen().at(c.spoil_x, 14).ch = 'X';
    auto before = screen().cells;
    std::string seen;
    Cell left{}, right{};
    local.on_read = [&](int) {
      seen = row(11, 14, n);
      left = screen().at(10, 14);
      right = screen().at(11 + static_cast<int>(c.hint ? c.hint->size() : 0), 14);
    };
    local.text("n");
    if (c.kind == 0) message(10, 10, "Save ?");
    if (c.kind == 1) question(10, 10, "Save ?");
    if (c.kind == 2) ask(10, 10, "Save ?");
    if (c.hint) {
      EXPECT_EQ(seen.substr(0, c.hint->size()), *c.hint) << c.name;
      EXPECT_EQ(left, (Cell{' ', 0x1F})) << c.name;
      EXPECT_EQ(right, (Cell{' ', 0x1F})) << c.name;
    } else {
      EXPECT_EQ(seen, row(11, 14, n)) << c.name << ": nothing drawn there";
    }
    EXPECT_TRUE(screen().cells == before) << c.name << ": put back with the box";
  }

  // The caller's place: given the hint while the box is up, null once it is gone; nothing under the box.
  static std::vector<std::string> told;
  told.clear();
  con::HeadlessDriver d;
  set_hint_place([](const char* h) { told.push_back(h ? h : "(gone)"); });
  background();
  std::string under;
  d.on_read = [&](int) { under = row(11, 14, n); };
  d.text("y");
  EXPECT_EQ(question(10, 10, "Save ?"), 1);
  EXPECT_EQ(told, (std::vector<std::string>{yes_no, "(gone)"}));
  EXPECT_EQ(under, std::string(static_cast<std::size_t>(n), static_cast<char>(176)));
  // Switched off: neither.
  g_box_hints = false;
  told.clear();
  d.text("y");
  EXPECT_EQ(ask(10, 10, "Save ?"), Answer::yes);
  EXPECT_TRUE(told.empty());
  reset_toolkit();
  EXPECT_TRUE(g_box_hints);
}

}  // namespace
