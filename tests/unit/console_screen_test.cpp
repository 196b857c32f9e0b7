// The virtual screen and the console calls over it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/cp866.h"
#include "console/conio.h"
#include "console/headless.h"
#include "console/keys.h"
#include "console/screen.h"

namespace {

using con::screen;

class ConsoleTest : public ::testing::Test {
 protected:
  con::HeadlessDriver kb;
};

TEST_F(ConsoleTest, TextOutputWrapsAtTheWindowEdgeAndScrollsPastItsBottom) {
  con::window(10, 5, 14, 6);
  con::textattr(0x1E);
  con::cputs("ABCDEFGHIJK");  // 5 + 5 fill the window, the K scrolls it
  EXPECT_EQ(screen().at(10, 5).ch, 'F');
  EXPECT_EQ(screen().at(14, 5).ch, 'J');
  EXPECT_EQ(screen().at(10, 6).ch, 'K');
  EXPECT_EQ(screen().at(11, 6).ch, ' ');
  EXPECT_EQ(screen().at(11, 6).attr, 0x1E);
  EXPECT_EQ(screen().at(15, 5).ch, ' ');  // outside the window: untouched
  EXPECT_EQ(con::wherex(), 2);
  EXPECT_EQ(con::wherey(), 2);
}

TEST_F(ConsoleTest, ControlCharactersInTextOutput) {
  con::gotoxy(5, 3);
  con::cputs("ab\bc\rd\ne\x01");
  EXPECT_EQ(screen().at(1, 3).ch, 'd');
  EXPECT_EQ(screen().at(5, 3).ch, 'a');
  EXPECT_EQ(screen().at(6, 3).ch, 'c');
  EXPECT_EQ(screen().at(2, 4).ch, 'e');
  EXPECT_EQ(screen().at(3, 4).ch, 0x01);  // other control bytes are glyphs
}

TEST_F(ConsoleTest, RectangleCopiesRefuseWhatIsNotWhollyOnTheScreen) {
  std::vector<unsigned char> buf(2 * 80 * 25, 0xAA);
  EXPECT_EQ(con::gettext(1, 1, 80, 25, buf.data()), 1);
  struct Case {
    int l, t, r, b;
  } refused[] = {{0, 1, 5, 5}, {1, 0, 5, 5}, {76, 1, 81, 5}, {1, 22, 5, 26}, {6, 1, 5, 5}, {1, 6, 5, 5}};
  for (const Case& c : refused) {
    EXPECT_EQ(con::gettext(c.l, c.t, c.r, c.b, buf.data()), 0);
    EXPECT_EQ(con::puttext(c.l, c.t, c.r, c.b, buf.data()), 0);
  }
  const unsigned char cells[] = {'X', 0x1F, 'Y', 0x3F};
  EXPECT_EQ(con::puttext(79, 25, 80, 25, cells), 1);
  EXPECT_EQ(screen().at(80, 25), (con::Cell{'Y', 0x3F}));
}

TEST_F(ConsoleTest, WindowAndGotoxyIgnoreWhatLiesOutside) {
  con::window(0, 1, 10, 10);
  EXPECT_EQ(screen().win_left, 1);
  EXPECT_EQ(screen().win_right, 80);
  con::window(5, 5, 10, 10);
  con::gotoxy(7, 1);  // column 11: outside
  EXPECT_EQ(con::wherex(), 1);
  con::gotoxy(6, 6);
  EXPECT_EQ(screen().cur_x, 10);
  EXPECT_EQ(screen().cur_y, 10);
  con::text_info ti;
  con::gettextinfo(&ti);
  EXPECT_EQ(ti.screenwidth, 80);
  EXPECT_EQ(ti.screenheight, 25);
  EXPECT_EQ(ti.curx, 6);
}

TEST_F(ConsoleTest, TextColoursComposeTheAttribute) {
  con::textattr(0);
  con::textcolor(15);
  con::textbackground(1);
  EXPECT_EQ(screen().attr, 0x1F);
  con::textbackground(9);  // only 0 to 7 are backgrounds
  EXPECT_EQ(screen().attr, 0x1F);
  con::set_cursor_shape(1, 0);
  EXPECT_FALSE(screen().cursor_visible());
  con::set_cursor_shape(6, 7);
  EXPECT_TRUE(screen().cursor_visible());
}

TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroThenScanCode) {
  kb.keys({con::kF10, con::kEnter});
  kb.text("д");
  EXPECT_EQ(con::getch(), 0);
  EXPECT_EQ(con::getch(), 68);
  EXPECT_EQ(con::ungetch(77), 77);
  EXPECT_EQ(con::ungetch(78), -1);  // one character of push-back
  EXPECT_EQ(con::getch(), 77);
  EXPECT_EQ(con::bioskey(0), con::kEnter);
  EXPECT_EQ(con::getch(), 164);
  EXPECT_THROW(con::getch(), con::ScriptEnd);
}

TEST(CodePage, LiteralsAndTablesAgree) {
  constexpr auto file = con::cp866("  Файл  ");
  EXPECT_STREQ(file.c_str(), "  \x94\xA0\xA9\xAB  ");
  EXPECT_EQ(con::utf8_to_cp866("Дд░"), "\x84\xA4\xB0");
  EXPECT_EQ(con::cp866_to_utf8("\xB0\x01\x7F"), "░☺⌂");
  for (int b = 1; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(con::utf8_to_cp866(con::cp866_to_utf8(one)), one) << b;  // PC glyphs of 1-31 and 127 too
  }
  EXPECT_EQ(con::utf8_to_cp866("a€b"), "ab");  // not in CP866: dropped
}

}  // namespace
