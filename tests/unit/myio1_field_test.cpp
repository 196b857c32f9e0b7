// The line field editor: what a run of keys leaves in the field, and what the field shows on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/alloc.h"
#include "console/conio.h"
#include "console/headless.h"
#include "console/keys.h"
#include "console/screen.h"
#include "myio1/cells.h"
#include "myio1/cursor_text.h"
#include "myio1/field.h"
#include "myio1/keyqueue.h"

namespace {

using con::Cell;
using con::screen;
using namespace myio1;

// The attributes differ from one another, so the attribute of a cell tells which part of the
// drawing wrote it last.
constexpr u8 kBack = 0x47, kText = 0x1E, kInit = 0x1F, kFrame = 0x1B, kTitle = 0x1A;

// The cast to u8 comes before the lookup: where char is signed, a Cyrillic byte such as 0xA4 would
// otherwise arrive as a negative number. The string ends at its first NUL, so a NUL cannot be
// typed this way.
std::vector<u16> txt(const char* cp866) {
  std::vector<u16> keys;
  for (const char* p = cp866; *p; ++p) keys.push_back(con::key_for_char(static_cast<u8>(*p)));
  return keys;
}
std::vector<u16> cat(std::initializer_list<std::vector<u16>> parts) {
  std::vector<u16> keys;
  for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

// Columns count from 1 and both ends are included, so 12 to 16 gives five characters. Colours are
// not part of the result and need a check of their own.
std::string row_text(int y, int x1, int x2) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s += static_cast<char>(screen().at(x, y).ch);
  return s;
}

class Myio1Field : public ::testing::Test {
 protected:
  // Tests with several cases call this again by hand to get a fresh screen, buffer and record. It
  // does not assign positions or kb.on_read, so a loop that uses them has to clear them itself.
  void SetUp() override {
    reset_toolkit();
    // A dot on kBack marks a cell as untouched; a field that clears a cell leaves a blank in
    // another colour.
    for (auto& c : screen().cells) c = Cell{'.', kBack};
    // Wipes what a longer text of an earlier case left behind the terminator.
    std::memset(buf, 0, sizeof buf);
    f = field_rec{};
    f.left = 10;
    f.top = 5;
    f.width = 20;
    f.frame_attr = kFrame;
    f.text_attr = kText;
    f.title_attr = kTitle;
    // This value draws neither frame nor title; the tests that want a box set f.frame themselves.
    f.frame = 255;
    f.buf = buf;
    f.init_attr = kInit;
  }
  // Runs even when an assertion ended the test early, so a forced allocation failure does not
  // reach the next test.
  void TearDown() override { con::fail_allocations_after(-1); }
  // The copy is unchecked: old must fit in the 64 bytes of buf with its terminator. It may be
  // longer than maxlen, which some cases rely on.
  void set(const char* old, u8 maxlen) {
    std::strcpy(buf, old);
    f.maxlen = maxlen;
  }
  // Only queues the keys. It has to come before edit1, which reads them until one of them ends the
  // edit.
  void play(const std::vector<u16>& keys) {
    for (u16 k : keys) kb.key(k);
  }
  // Records the work position of the cursor at each key read.
  void watch_cursor() {
    // The text starts two columns right of f.left, so column 13 is position 1 for left 10. The
    // callback runs before its key takes effect: the last entry is the position left by the keys
    // before the final one.
    kb.on_read = [this](int) { positions.push_back(screen().cur_x - (f.left + 2)); };
  }

  con::HeadlessDriver kb;
  char buf[64];
  field_rec f;
  std::vector<int> positions;
};

// One edit from start to end. The stored text is compared up to its terminator, so the padding
// blanks count: "AB" in a field of 5 must come back as "AB" and three blanks.
struct EditCase {
  const char* name;
  const char* old;
  u8 maxlen, insert, filter;
  std::vector<u16> keys;
  i16 result;
  const char* stored;
  int last_pos;  // cursor position when the last key is read; -1: not looked at
};

TEST_F(Myio1Field, WhatTheKeysLeaveInTheField) {
  using namespace con;
  // A fresh field is emptied by its first character, and Home does not end that state. Cases that
  // edit old text from its start therefore press Left first: with "ABCDE" and inserting on, Left,
  // Home, Right puts the cursor at 1, and x gives "AxBCD", the E falling off the end. The
  // character at index maxlen survives the store, so "ABCDEF" with maxlen 4 becomes "wxyzE".
  const std::vector<EditCase> cases = {
      {"first character empties the field", "AB", 5, 0, 0, cat({txt("x"), {kEnter}}), 0, "x    ", 1},
      {"Right keeps the content", "AB", 5, 0, 0, cat({{kRight}, txt("C"), {kEnter}}), 0, "ABC  ", 3},
      {"Left keeps the content", "AB", 5, 0, 0, cat({{kLeft}, txt("C"), {kEnter}}), 0, "CB   ", 1},
      {"Home keeps the fresh state", "AB", 5, 0, 0, cat({{kHome}, txt("x"), {kEnter}}), 0, "x    ", 1},
      {"Backspace keeps the fresh state", "ABCDE", 5, 0, 0, cat({{kBackspace}, txt("x"), {kEnter}}), 0,
       "x    ", 1},
      {"Esc stores nothing", "AB", 5, 0, 0, cat({txt("xyz"), {kEsc}}), 27, "AB", 3},
      {"Up stores nothing", "AB", 5, 0, 0, cat({txt("xyz"), {kUp}}), 0, "AB", 3},
      {"Down stores nothing", "AB", 5, 0, 0, cat({txt("xyz"), {kDown}}), 0, "AB", 3},
      {"Enter alone stores the old text padded", "AB", 5, 0, 0, {kEnter}, 0, "AB   ", 1},
      {"empty field starts at 0", "", 3, 0, 0, {kEnter}, 0, "   ", 0},
      {"insert in the middle", "ABCDE", 5, 1, 0, cat({{kLeft, kHome, kRight}, txt("x"), {kEnter}}), 0,
       "AxBCD", 2},
      {"insert at the last position replaces", "ABCDE", 5, 1, 0, cat({{kRight}, txt("xy"), {kEnter}}), 0,
       "ABCDy", 4},
      {"overwrite at the last position replaces", "ABCDE", 5, 0, 0, cat({{kRight}, txt("xy"), {kEnter}}), 0,
       "ABCDy", 4},
      {"Ins switches to inserting", "ABC", 5, 0, 0, cat({{kLeft, kHome, kIns}, txt("x"), {kEnter}}), 0,
       "xABC ", 1},
      {"Ins switches to overwriting", "ABC", 5, 1, 0, cat({{kLeft, kHome, kIns}, txt("x"), {kEnter}}), 0,
       "xBC  ", 1},
      {"End goes to the last position", "AB", 5, 0, 0, cat({{kEnd, kRight}, txt("x"), {kEnter}}), 0, "AB  x",
       4},
      {"Del on the last position blanks it", "ABCDE", 5, 0, 0, {kEnd, kDel, kEnter}, 0, "ABCD ", 4},
      {"Del pulls the rest left", "ABCDE", 5, 0, 0, {kHome, kDel, kEnter}, 0, "BCDE ", 0},
      {"Backspace at 0 does nothing", "ABCDE", 5, 0, 0, {kHome, kBackspace, kEnter}, 0, "ABCDE", 0},
      {"Backspace at the end", "ABCDE", 5, 0, 0, {kBackspace, kEnter}, 0, "ABCE ", 3},
      {"Left at 0 and Right at the end stay",
       "AB",
       3,
       0,
       0,
       {kHome, kLeft, kEnd, kRight, kRight, kEnter},
       0,
       "AB ",
       2},
      {"unknown extended keys do nothing", "AB", 3, 0, 0, {kF1, kPgUp, kCtrlUp, kEnter}, 0, "AB ", 1},
      {"filter 2: letters and digits", "", 5, 0, 2, cat({txt("a1-.Z\x84"), {kEnter}}), 0, "a1Z  ", 3},
      {"filter 4: letters", "", 5, 0, 4, cat({txt("a1B "), {kEnter}}), 0, "aB   ", 2},
      {"filter 8: digits", "", 5, 0, 8, cat({txt("1a2 -"), {kEnter}}), 0, "12   ", 2},
      {"filter 16: hexadecimal digits", "", 5, 0, 16, cat({txt("FfG9"), {kEnter}}), 0, "Ff9  ", 3},
      {"filter 32: digits and the full stop", "", 5, 0, 32, cat({txt("1.5,"), {kEnter}}), 0, "1.5  ", 3},
      {"filter 64: capitals and digits", "", 5, 0, 64, cat({txt("a1-\xA4z"), {kEnter}}), 0, "A1Z  ", 3},
      {"unfiltered takes Cyrillic and control characters", "", 5, 0, 0, cat({txt("\xA4\t\n\x01"), {kEnter}}),
       0, "\xA4\t\n\x01 ", 4},
      {"unfiltered refuses Ctrl+Z", "", 3, 0, 0,
       cat({txt("a\x1A"
                "b"),
            {kEnter}}),
       0, "ab ", 2},
      {"any other filter value is unfiltered", "", 3, 0, 7, cat({txt("\x1A\xA4-"), {kEnter}}), 0, "\xA4- ",
       2},
      {"the call sign keeps the blank after it", "NONE ", 4, 0, 64, cat({txt("ua3a"), {kEnter}}), 0, "UA3A ",
       3},
      {"a longer old text keeps its next character", "ABCDEF", 4, 0, 0, cat({txt("wxyz"), {kEnter}}), 0,
       "wxyzE", 3},
      {"an old text past maxlen + 4 is cut", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 4, 0, 0, {kEnter}, 0, "ABCDE", 3},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework calls SetUp once per test, not per row; without this call a row would start on
    // the screen and buffer of the row before it.
    SetUp();
    set(c.old, c.maxlen);
    f.insert = c.insert;
    f.filter = c.filter;
    positions.clear();
    watch_cursor();
    play(c.keys);
    EXPECT_EQ(edit1(&f), c.result);
    EXPECT_STREQ(buf, c.stored);
    if (c.last_pos >= 0) {
      // ASSERT rather than EXPECT, because back() on an empty vector is undefined.
      ASSERT_FALSE(positions.empty());
      EXPECT_EQ(positions.back(), c.last_pos);
    }
    // The last key must be the one that ends the edit; a key left over would also be read by the
    // next row.
    EXPECT_EQ(kb.pending(), 0u);
    EXPECT_EQ(f.insert, c.insert);  // Ins works on a copy
  }
}

TEST_F(Myio1Field, LeadingBlanksMoveToTheEndOnlyInAStrippingDigitField) {
  // The first row has all three conditions met, and each other row takes one away. Where they are
  // met, "  12" becomes "12  ": the blanks change sides and the length stays 4.
  struct Case {
    u8 filter, strip_allow, strip_lead;
    const char* stored;
  } cases[] = {{8, 1, 1, "12  "}, {8, 0, 1, "  12"}, {8, 1, 0, "  12"}, {0, 1, 1, "  12"}};
  for (const Case& c : cases) {
    SetUp();
    set("  12", 4);
    f.filter = c.filter;
    f.strip_allow = c.strip_allow;
    f.strip_lead = c.strip_lead;
    kb.keys({con::kEnter});
    EXPECT_EQ(edit1(&f), 0);
    // The casts make a failure print the settings as numbers; a u8 would go out as a character.
    EXPECT_STREQ(buf, c.stored) << int(c.filter) << int(c.strip_allow) << int(c.strip_lead);
  }
}

TEST_F(Myio1Field, ShowsTheOldTextInItsFirstColourWithTheCursorOnItsLastCharacter) {
  set("AB", 5);
  std::vector<std::string> shown;
  kb.on_read = [&](int n) {
    shown.push_back(row_text(6, 12, 16));
    // n counts the reads from 0. At read 0 the old text still has its first colour; the x typed
    // there switches the whole width to the text colour by read 1.
    u8 attr = n == 0 ? kInit : kText;
    for (int x = 12; x <= 16; ++x) EXPECT_EQ(screen().at(x, 6).attr, attr) << n << " " << x;
    if (n == 0) {
      // "AB" starts at column 12, so its last character is at 13; the text row is one below f.top.
      EXPECT_EQ(screen().cur_x, 13);
      EXPECT_EQ(screen().cur_y, 6);
      EXPECT_TRUE(screen().cursor_visible());
    }
  };
  play(cat({txt("x"), {con::kEnter}}));
  EXPECT_EQ(edit1(&f), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"AB   ", "x    "}));
  EXPECT_FALSE(screen().cursor_visible());
  EXPECT_EQ(screen().cur_x, 1);
  EXPECT_EQ(screen().cur_y, 1);
}

TEST_F(Myio1Field, FramedFieldWithTitle) {
  set("AB", 5);
  f.frame = 1;
  f.title = "Title!";  // 6 characters in a width of 20 from column 10: from column 18
  // Guards the checks inside the callback: if no key were read, they would not run and the test
  // would pass without them.
  bool seen = false;
  kb.on_read = [&](int) {
    seen = true;
    EXPECT_EQ(screen().at(10, 5), (Cell{201, kFrame}));
    // The right edge is left + width + 1 = 31 and the bottom is top + 2 = 7, since the width
    // counts only the columns inside the frame.
    EXPECT_EQ(screen().at(31, 7), (Cell{188, kFrame}));
    EXPECT_EQ(row_text(5, 18, 23), "Title!");
    EXPECT_EQ(screen().at(18, 5).attr, kTitle);
    EXPECT_EQ(screen().at(17, 5), (Cell{205, kFrame}));
    EXPECT_EQ(screen().at(11, 6), (Cell{' ', kText}));  // the interior row is cleared
    EXPECT_EQ(screen().at(30, 6), (Cell{' ', kText}));
    EXPECT_EQ(screen().at(12, 6), (Cell{'A', kInit}));
  };
  kb.keys({con::kEsc});
  EXPECT_EQ(edit1(&f), 27);
  EXPECT_TRUE(seen);
}

TEST_F(Myio1Field, FramelessFieldLeavesItsRowUntilTheFirstMove) {
  set("AB", 3);
  f.title = "never shown";
  std::vector<Cell> edge;
  kb.on_read = [&](int) {
    // Columns 11 and 30 belong to the field's width but lie outside its text, which fills 12 to 14
    // here. They show whether the row has been cleared.
    edge.push_back(screen().at(11, 6));
    edge.push_back(screen().at(30, 6));
  };
  kb.keys({con::kHome, con::kRight, con::kEsc});
  edit1(&f);
  const Cell back{'.', kBack}, blank{' ', kText};
  // Two cells for each of three reads. Home, pressed at the first, still leaves the row alone;
  // Right, pressed at the second, clears it, so only the last pair is blank.
  EXPECT_EQ(edge, (std::vector<Cell>{back, back, back, back, blank, blank}));
  EXPECT_EQ(row_text(5, 1, 80), std::string(80, '.'));  // no frame, no title
  EXPECT_EQ(row_text(7, 1, 80), std::string(80, '.'));
}

TEST_F(Myio1Field, SavedFieldPutsTheScreenBackHoweverItEnds) {
  for (u16 end : {con::kEnter, con::kEsc, con::kUp, con::kDown}) {
    SetUp();
    set("AB", 5);
    f.frame = 4;  // with a shadow, inside the saved rectangle
    f.title = "T";
    f.save = 1;
    auto before = screen().cells;
    bool drawn = false;
    // Looks for the corner and a shadow cell one column right of the box. The shadow keeps only
    // the low three bits of the old attribute: 0x47 becomes 0x07. Without this check, an edit that
    // drew nothing would pass as well.
    kb.on_read = [&](int) { drawn = screen().at(10, 5).ch == 218 && screen().at(32, 7).attr == (kBack & 7); };
    play(cat({txt("xy"), {end}}));
    edit1(&f);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(screen().cells == before) << end;
    // The callback holds a reference to drawn, which ends with this pass of the loop.
    kb.on_read = nullptr;
  }
  SetUp();
  set("AB", 5);
  f.frame = 4;
  kb.keys({con::kEnter});
  edit1(&f);  // save 0: the box stays
  EXPECT_EQ(screen().at(10, 5).ch, 218);
}

TEST_F(Myio1Field, WithoutTheSaveBufferTheEditGoesAheadAndPutsNothingBack) {
  set("AB", 5);
  f.save = 1;
  con::fail_allocations_after(1);  // the work copy is had, the save buffer is not
  play(cat({txt("xy"), {con::kEnter}}));
  EXPECT_EQ(edit1(&f), 0);
  EXPECT_STREQ(buf, "xy   ");
  // The finished text still stands on the screen although save is 1, as there was no copy to put
  // back.
  EXPECT_EQ(row_text(6, 12, 16), "xy   ");
}

TEST_F(Myio1Field, WithoutTheWorkCopyNothingHappens) {
  set("AB", 5);
  f.frame = 4;
  f.save = 1;
  // With the cursor switched off beforehand, the comparison of cursor_start below would show an
  // edit that switched it on and gave up.
  cur_off();
  auto before = screen();
  con::fail_allocations_after(0);
  play(cat({txt("xy"), {con::kEnter}}));
  EXPECT_EQ(edit1(&f), 0);
  EXPECT_STREQ(buf, "AB");
  // x, y and Enter are still waiting: the edit gives up before it reads or drops a key. The result
  // 0 alone would not show this, as Enter gives 0 too.
  EXPECT_EQ(kb.pending(), 3u);
  EXPECT_TRUE(screen().cells == before.cells);
  EXPECT_EQ(screen().cursor_start, before.cursor_start);
}

TEST_F(Myio1Field, TypedAheadKeysAreDroppedWhole) {
  set("AB", 5);
  play(cat({txt("q"), {con::kF1}, txt("z"), {con::kEnter}}));
  // An extended key reaches a character reader as a 0 and then its scan code, and for F1 that code
  // equals the character ';'. Dropping only half of it would type that character into the field.
  kb.typeahead(2);  // q and F1 were typed before the field opened
  EXPECT_EQ(edit1(&f), 0);
  EXPECT_STREQ(buf, "z    ");  // not ";z", from a scan code left behind
}

namespace {
// The handler is a plain function and cannot capture anything, so it leaves what it saw in this
// variable.
std::string stored_at_call;
i16 remember(void* arg) {
  // Copies the text at the moment of the call, which shows whether the store had already happened.
  stored_at_call = static_cast<const char*>(arg);
  return 0;
}
}  // namespace

TEST_F(Myio1Field, OnEnterRunsAfterTheTextIsStoredAndOnlyOnEnter) {
  set("AB", 3);
  f.on_enter = remember;
  f.on_enter_arg = buf;
  // No edit here can store this word, so finding it afterwards means that the handler did not run.
  stored_at_call = "none";
  play(cat({txt("x"), {con::kEsc}}));
  edit1(&f);
  EXPECT_EQ(stored_at_call, "none");
  play(cat({txt("x"), {con::kEnter}}));
  edit1(&f);
  EXPECT_EQ(stored_at_call, "x  ");
  f.on_enter_arg = nullptr;  // both must be set
  stored_at_call = "none";
  kb.keys({con::kEnter});
  edit1(&f);
  EXPECT_EQ(stored_at_call, "none");
}

TEST_F(Myio1Field, ReadsTheKeyboardAndNeverTheQueue) {
  set("", 3);
  // Puts q in the toolkit's own queue. If the edit took keys from there, q would land in the field
  // and be missing from the mybioskey call at the end.
  myungetch(con::key_for_char('q'));
  play(cat({txt("z"), {con::kEnter}}));
  edit1(&f);
  EXPECT_STREQ(buf, "z  ");
  EXPECT_EQ(mybioskey(), con::key_for_char('q'));
}

}  // namespace
