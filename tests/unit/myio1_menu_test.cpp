// The pull-down menu and the menu bar: drawing, moving, handler results and the key queue.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/alloc.h"
#include "console/conio.h"
#include "console/headless.h"
#include "console/keys.h"
#include "console/screen.h"
#include "myio1/cells.h"
#include "myio1/keyqueue.h"
#include "myio1/menu.h"

namespace {

using con::Cell;
using con::screen;
using namespace myio1;

constexpr u8 kText = 0x30, kMark = 0x0F, kFrame = 0x3E, kTitle = 0x3F, kBack = 0x47;

// A handler that runs a test's function: arg points to the function.
using probe = std::function<i16()>;
// An entry holds only a function pointer and a void pointer, so a lambda with captures goes
// through here. The probe must outlive the menu call, because the entry keeps only its address.
i16 run_probe(void* arg) {
  return (*static_cast<probe*>(arg))();
}
// Hands the pull-down's result to the bar as a handler result, so a pull-down closed with Left or
// Right moves the bar on.
i16 open_pulldown(void* arg) {
  return menu_v(static_cast<menu_rec*>(arg));
}

std::string row_text(int y, int x1, int x2) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s += static_cast<char>(screen().at(x, y).ch);
  return s;
}

class Myio1Menu : public ::testing::Test {
 protected:
  // Tests with several cases call this again between them; a screen still holding the previous
  // menu would satisfy checks it should not.
  void SetUp() override {
    reset_toolkit();
    for (auto& c : screen().cells) c = Cell{'.', kBack};
  }
  void TearDown() override { con::fail_allocations_after(-1); }

  // A pull-down from (10, 5) to (30, 5 + count + 1) with these labels.
  menu_rec pulldown(std::vector<menu_item>& items, u8 overlay, const char* title = "") {
    // The record points into items and at title and copies neither. Both must stay alive, and
    // items must not grow, while the record is in use.
    menu_rec m{};
    m.left = 10;
    m.top = 5;
    m.right = 30;
    // One row per entry plus the two frame rows: two entries give 5 + 2 + 1 = 8.
    m.bottom = static_cast<u8>(5 + items.size() + 1);
    m.frame_attr = kFrame;
    m.text_attr = kText;
    m.title_attr = kTitle;
    m.mark_attr = kMark;
    m.overlay = overlay;
    m.frame = 4;
    m.title = title;
    m.count = static_cast<u8>(items.size());
    m.items = items.data();
    m.current = 1;
    return m;
  }

  // The attribute of the pull-down row of entry i, across the inner width.
  static bool row_marked(const menu_rec& m, int i, u8 attr) {
    // Leaves out the columns left and right, since the frame keeps its own colour beside a
    // highlighted entry. Entries count from 1, so entry i is on row top + i.
    for (int x = m.left + 1; x <= m.right - 1; ++x)
      if (screen().at(x, m.top + i).attr != attr) return false;
    return true;
  }

  con::HeadlessDriver kb;
};

TEST_F(Myio1Menu, PulldownDrawsFrameLabelsAndTheHighlightAcrossTheInnerWidth) {
  std::vector<menu_item> items = {{" One ", nullptr, nullptr}, {" Two ", nullptr, nullptr}};
  menu_rec m = pulldown(items, 1, "File");
  m.current = 2;
  // Shows after the call that the callback ran; its checks would otherwise be skipped silently.
  bool seen = false;
  kb.on_read = [&](int) {
    seen = true;
    EXPECT_EQ(screen().at(10, 5), (Cell{218, kFrame}));
    EXPECT_EQ(screen().at(30, 8), (Cell{217, kFrame}));
    EXPECT_EQ(row_text(5, 19, 22), "File");
    EXPECT_EQ(screen().at(19, 5).attr, kTitle);
    // The label starts at left + 2: one blank at column 11, five characters from 12 to 16, and 13
    // blanks up to 29.
    EXPECT_EQ(row_text(6, 11, 29), " " + std::string(" One ") + std::string(13, ' '));
    EXPECT_EQ(screen().at(12, 6), (Cell{' ', kText}));
    EXPECT_EQ(screen().at(13, 6), (Cell{'O', kText}));
    EXPECT_TRUE(row_marked(m, 1, kText));
    EXPECT_TRUE(row_marked(m, 2, kMark));
    // The highlighted row 7 ends at the frame, whose cell is not recoloured.
    EXPECT_EQ(screen().at(30, 7).attr, kFrame);
    EXPECT_EQ(screen().at(31, 6).attr, kBack & 7);  // the shadow
    EXPECT_FALSE(screen().cursor_visible());
  };
  kb.keys({con::kEsc});
  EXPECT_EQ(menu_v(&m), con::kEsc);
  EXPECT_TRUE(seen);
}

TEST_F(Myio1Menu, PulldownTitleColumn) {
  struct Case {
    const char* title;
    int col;
  } cases[] = {{"A", 20}, {"AB", 20}, {"ABC", 19}, {"ABCD", 19}, {"ABCDE", 18}, {"ABCDEF", 18}};
  // The box spans columns 10 to 30 with its middle at 20. The title starts at 20 - (length - 1) /
  // 2 in whole numbers, so four characters start at 19 and six at 18.
  std::vector<menu_item> items = {{"x", nullptr, nullptr}};
  for (const Case& c : cases) {
    SetUp();
    menu_rec m = pulldown(items, 0, c.title);
    // Without overlay and without keys the menu has no way to close. The driver throws when its
    // script runs out, and what was drawn stays on the screen to be looked at.
    EXPECT_THROW(menu_v(&m), con::ScriptEnd);
    EXPECT_EQ(screen().at(c.col, 5), (Cell{static_cast<u8>('A'), kTitle})) << c.title;
    // The cell before the title is still the frame's line, so the title has not begun a column
    // early.
    EXPECT_EQ(screen().at(c.col - 1, 5).ch, 196) << c.title;
  }
  SetUp();
  menu_rec m = pulldown(items, 0, "");
  EXPECT_THROW(menu_v(&m), con::ScriptEnd);
  EXPECT_EQ(row_text(5, 11, 29), std::string(19, '\xC4'));  // an empty title writes nothing
}

TEST_F(Myio1Menu, PulldownLabelsRunPastTheBoxButNotPastTheScreen) {
  std::vector<menu_item> items = {{"a label longer than the box", nullptr, nullptr}};
  menu_rec m = pulldown(items, 0);
  EXPECT_THROW(menu_v(&m), con::ScriptEnd);
  // 27 characters from column 12 reach 38, over the right frame at 30.
  EXPECT_EQ(row_text(6, 12, 38), "a label longer than the box");

  SetUp();
  std::string wide(90, 'W');
  // The entry takes the pointer only, so wide has to live until the menu has run.
  items[0].label = wide.c_str();
  m = pulldown(items, 0);
  EXPECT_THROW(menu_v(&m), con::ScriptEnd);
  // Columns 12 to 80 hold 69 of the 90 characters; the rest is dropped.
  EXPECT_EQ(row_text(6, 12, 80), std::string(69, 'W'));
  EXPECT_EQ(screen().at(1, 7), (Cell{'.', kBack}));  // nothing wrapped onto the next row
  EXPECT_EQ(screen().at(11, 7), (Cell{196, kFrame}));
}

TEST_F(Myio1Menu, PulldownUpAndDownWrapAround) {
  std::vector<menu_item> items = {{"a", nullptr, nullptr}, {"b", nullptr, nullptr}, {"c", nullptr, nullptr}};
  menu_rec m = pulldown(items, 0);
  std::vector<int> marked;
  kb.on_read = [&](int) {
    // Collects each highlighted row. Two marked rows, or none, at one read would change the length
    // of the list, so it also proves that exactly one is marked.
    for (int i = 1; i <= 3; ++i)
      if (row_marked(m, i, kMark)) marked.push_back(i);
  };
  kb.keys({con::kUp, con::kUp, con::kDown, con::kDown, con::kDown});
  EXPECT_THROW(menu_v(&m), con::ScriptEnd);
  // Five keys give six entries, because the callback also runs for the read that ends the script.
  // From 1, Up wraps to 3 and then goes to 2; Down gives 3, wraps to 1 and ends on 2.
  EXPECT_EQ(marked, (std::vector<int>{1, 3, 2, 3, 1, 2}));
  EXPECT_TRUE(row_marked(m, 1, kText));
}

TEST_F(Myio1Menu, OverlayPulldownClosesOnEscLeftRightAndPutsEverythingBack) {
  std::vector<menu_item> items = {{"a", nullptr, nullptr}, {"b", nullptr, nullptr}};
  for (u16 key : {con::kEsc, con::kLeft, con::kRight}) {
    SetUp();
    // A small window and a cursor position inside it, set before the copy is taken, so that the
    // menu has something other than the defaults to put back.
    con::window(2, 3, 70, 20);
    con::gotoxy(4, 5);
    auto before = screen();
    menu_rec m = pulldown(items, 1);
    kb.keys({con::kDown, key});
    // The keys are u16 and the result is i16; the cast puts both sides of the comparison in the
    // same type.
    EXPECT_EQ(menu_v(&m), static_cast<i16>(key));
    EXPECT_EQ(m.current, 2);  // reopens on the same entry
    EXPECT_EQ(m.under, nullptr);
    EXPECT_TRUE(screen().cells == before.cells);
    EXPECT_EQ(screen().win_left, 2);
    EXPECT_EQ(screen().win_bottom, 20);
    EXPECT_EQ(screen().cur_x, before.cur_x);
    EXPECT_EQ(screen().cur_y, before.cur_y);
    EXPECT_FALSE(screen().cursor_visible());
  }
}

TEST_F(Myio1Menu, PulldownReopensOnTheEntryItClosedOn) {
  std::vector<menu_item> items = {{"a", nullptr, nullptr}, {"b", nullptr, nullptr}, {"c", nullptr, nullptr}};
  menu_rec m = pulldown(items, 1);
  kb.keys({con::kDown, con::kEsc});
  menu_v(&m);
  bool seen = false;
  // The read count runs on across calls: Down and Esc of the first opening were reads 0 and 1.
  kb.on_read = [&](int n) {
    if (n != 2) return;  // the first read of the second opening
    seen = true;
    EXPECT_TRUE(row_marked(m, 2, kMark));
  };
  kb.keys({con::kDown, con::kEnter});  // entry 3 has no handler: Enter closes on it
  EXPECT_EQ(menu_v(&m), 3);
  EXPECT_EQ(m.current, 3);
  EXPECT_TRUE(seen);
}

TEST_F(Myio1Menu, PulldownWithoutOverlayIgnoresEscLeftRightAndStaysDrawn) {
  std::vector<menu_item> items = {{"a", nullptr, nullptr}, {"b", nullptr, nullptr}};
  menu_rec m = pulldown(items, 0);
  kb.keys({con::kEsc, con::kLeft, con::kRight, con::kDown, con::kSpace});
  // Esc, Left and Right are read without effect, Down goes to 2, and Space closes there because
  // the entry has no handler. The result is the number of the entry.
  EXPECT_EQ(menu_v(&m), 2);
  EXPECT_EQ(kb.pending(), 0u);
  EXPECT_EQ(screen().at(10, 5), (Cell{218, kFrame}));
  EXPECT_EQ(screen().at(12, 7), (Cell{'b', kMark}));
}

TEST_F(Myio1Menu, PulldownHandlerResults) {
  // Results other than Enter and Space keep the pull-down open; after each the label is written again, read
  // afresh, in the highlight colour.
  char label[8] = "old";
  int calls = 0;
  void* under_seen = nullptr;
  std::vector<i16> results = {1, con::kLeft, con::kRight, kEndBar, con::kEsc, con::kSpace};
  std::vector<menu_item> items;
  // Declared before the probe, which refers to it, and filled in later by assignment, so that the
  // probe sees the record the menu really uses.
  menu_rec m{};
  probe p = [&]() -> i16 {
    under_seen = m.under;
    std::strcpy(label, calls % 2 ? "odd" : "new");
    // Results are handed out in order, one per call. The label is rewritten in place, so the new
    // text shows only if the menu reads the label again after the call.
    return results[calls++];
  };
  items = {{"first", nullptr, nullptr}, {label, run_probe, &p}};
  m = pulldown(items, 1);
  std::vector<std::string> shown;
  kb.on_read = [&](int n) {
    // Reads 0 and 1 come before the first handler call, when the label is still "old" and the
    // highlight is on its way to entry 2.
    if (n < 2) return;
    shown.push_back(row_text(7, 12, 14));
    EXPECT_EQ(screen().at(12, 7).attr, kMark);
    // Column 20 lies beyond the three-letter label, so the highlight must be written again over
    // the width and not just the text.
    EXPECT_EQ(screen().at(20, 7).attr, kMark);
  };
  kb.keys({con::kDown, con::kEnter, con::kEnter, con::kEnter, con::kEnter, con::kEnter, con::kEnter});
  // The sixth result, Space, closes the menu. What comes back is the entry number and not the
  // handler's result.
  EXPECT_EQ(menu_v(&m), 2);
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(shown, (std::vector<std::string>{"new", "odd", "new", "odd", "new"}));
  EXPECT_NE(under_seen, nullptr);  // the save buffer while open
  EXPECT_EQ(m.under, nullptr);
  EXPECT_EQ(m.current, 2);
}

TEST_F(Myio1Menu, PulldownHandlerReturningEnterClosesIt) {
  probe p = [] { return static_cast<i16>(con::kEnter); };
  std::vector<menu_item> items = {{"a", run_probe, &p}};
  menu_rec m = pulldown(items, 1);
  auto before = screen().cells;
  kb.keys({con::kSpace});  // Space calls the handler as Enter does
  EXPECT_EQ(menu_v(&m), 1);
  EXPECT_TRUE(screen().cells == before);
}

TEST_F(Myio1Menu, PulldownWithoutItsSaveBufferRunsAndRestoresNothing) {
  std::vector<menu_item> items = {{"a", nullptr, nullptr}, {"b", nullptr, nullptr}};
  menu_rec m = pulldown(items, 1);
  // The save buffer cannot be had, but overlay still decides which keys close the menu, so Esc
  // works below.
  con::fail_allocations_after(0);
  kb.keys({con::kDown, con::kEsc});
  EXPECT_EQ(menu_v(&m), con::kEsc);
  EXPECT_EQ(m.current, 2);
  EXPECT_EQ(m.under, nullptr);
  EXPECT_EQ(screen().at(12, 7), (Cell{'b', kMark}));  // left standing
}

// The bar: left 15 and labels of 8, 11, 10, 9 and 9 characters.
class Myio1Bar : public Myio1Menu {
 protected:
  // Each probe notes its entry number in calls and returns the result stored for that entry, not
  // for that call. A test that fills results must therefore give five values. The items point to
  // the probes, so a test can replace a probe without touching its item.
  void SetUp() override {
    Myio1Menu::SetUp();
    for (int i = 0; i < 5; ++i) {
      probes[i] = [this, i]() -> i16 {
        calls.push_back(i + 1);
        return results.empty() ? 0 : results[static_cast<std::size_t>(i)];
      };
      items[i] = {labels[i], run_probe, &probes[i]};
    }
    bar.left = 15;
    bar.top = 1;
    bar.right = 66;
    bar.text_attr = kText;
    bar.mark_attr = kMark;
    bar.overlay = 1;
    bar.count = 5;
    bar.items = items;
    bar.current = 1;
  }
  // Looks at the first cell of each label and returns the entry number, 0 if none is marked, or -1
  // if several are.
  int marked_entry() {
    int found = 0;
    for (int i = 0; i < 5; ++i)
      if (screen().at(kCols[i], 1).attr == kMark) found = found ? -1 : i + 1;
    return found;
  }

  // Each column is the one before plus that label's length plus one blank: 15 + 2 = 17, then 17 +
  // 8 + 1 = 26, 26 + 11 + 1 = 38, and so on.
  static constexpr int kCols[5] = {17, 26, 38, 49, 59};
  const char* labels[5] = {"  File  ", "  Command  ", "  Entry   ", " Report  ", "  Exit   "};
  probe probes[5];
  menu_item items[5];
  menu_rec bar{};
  std::vector<int> calls;
  std::vector<i16> results;
};

TEST_F(Myio1Bar, LaysOutLabelsOneBlankApartFromTwoRightOfLeft) {
  bar.current = 3;
  EXPECT_THROW(menu_h(&bar), con::ScriptEnd);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(row_text(1, kCols[i], kCols[i] + int(std::strlen(labels[i])) - 1), labels[i]);
  EXPECT_EQ(screen().at(67, 1), (Cell{' ', kText}));  // the last label ends at 67, past right
  EXPECT_EQ(screen().at(68, 1), (Cell{'.', kBack}));
  EXPECT_EQ(screen().at(15, 1), (Cell{' ', kText}));
  EXPECT_EQ(screen().at(14, 1), (Cell{'.', kBack}));
  for (int x = 38; x <= 47; ++x) EXPECT_EQ(screen().at(x, 1).attr, kMark) << x;
  // The blanks on both sides of the third label, columns 37 and 48, are not part of the highlight.
  EXPECT_EQ(screen().at(37, 1).attr, kText);
  EXPECT_EQ(screen().at(48, 1).attr, kText);
  EXPECT_TRUE(calls.empty());  // with overlay 1 nothing opens on arrival
}

TEST_F(Myio1Bar, LabelsStopAtTheScreensLastColumn) {
  std::string wide(30, 'W');
  labels[4] = wide.c_str();
  // The item received its own copy of the pointer in SetUp, so changing labels alone would not
  // reach the bar.
  items[4].label = labels[4];
  EXPECT_THROW(menu_h(&bar), con::ScriptEnd);
  // From column 59 there is room for 22 of the 30 characters.
  EXPECT_EQ(row_text(1, 59, 80), std::string(22, 'W'));
  EXPECT_EQ(screen().at(1, 2), (Cell{'.', kBack}));
}

TEST_F(Myio1Bar, LeftAndRightWrapAndOtherKeysChangeNothing) {
  std::vector<int> marked;
  kb.on_read = [&](int) { marked.push_back(marked_entry()); };
  kb.keys({con::kLeft, con::kRight, con::kEsc, con::kUp, con::kDown, con::kSpace, con::kRight});
  EXPECT_THROW(menu_h(&bar), con::ScriptEnd);
  // Left wraps from 1 to 5 and Right wraps back. The next four keys leave the highlight on 1, and
  // the last Right takes it to 2.
  EXPECT_EQ(marked, (std::vector<int>{1, 5, 1, 1, 1, 1, 1, 2}));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(bar.current, 1);  // the bar does not write its entry back
}

TEST_F(Myio1Bar, WithoutOverlayEveryEntryOpensOnArrival) {
  bar.overlay = 0;
  bar.current = 2;
  kb.keys({con::kEnter, con::kRight, con::kLeft, con::kLeft, con::kLeft});
  EXPECT_THROW(menu_h(&bar), con::ScriptEnd);
  // Entry 2 runs on arrival and again on Enter. Each arrow then runs the entry it reaches: 3, 2, 1
  // and, by wrapping, 5.
  EXPECT_EQ(calls, (std::vector<int>{2, 2, 3, 2, 1, 5}));
}

TEST_F(Myio1Bar, EnterRunsTheHandlerWhateverTheOverlay) {
  kb.keys({con::kRight, con::kEnter, con::kEnter});
  EXPECT_THROW(menu_h(&bar), con::ScriptEnd);
  EXPECT_EQ(calls, (std::vector<int>{2, 2}));
}

TEST_F(Myio1Bar, HandlerReturningLeftOrRightMovesTheBarWithoutAKey) {
  bar.overlay = 0;
  results = {con::kRight, con::kRight, 0, con::kLeft, 0};  // 1 -> 2 -> 3 stops; Right to 4 -> back to 3
  kb.keys({con::kRight});
  EXPECT_THROW(menu_h(&bar), con::ScriptEnd);
  // The single key pressed moves from 3 to 4. The other moves come from results: entries 1 and 2
  // return Right, entry 3 returns 0 and stops, and entry 4 returns Left, which runs entry 3 a
  // second time.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4, 3}));
  EXPECT_EQ(marked_entry(), 3);
  EXPECT_EQ(keybuf[0], 0);
}

TEST_F(Myio1Bar, FortyFiveEndsTheBarAndLeavesQueuedKeys) {
  bar.overlay = 0;
  probes[0] = [&]() -> i16 {
    calls.push_back(1);
    myungetch(con::kEnter);
    myungetch(con::kRight);
    return kEndBar;
  };
  EXPECT_EQ(menu_h(&bar), 0);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  // The key put back last comes first, so Right is ahead of Enter. Both are still there, which
  // shows that the bar ended without reading on.
  EXPECT_EQ(keybuf[0], con::kRight);
  EXPECT_EQ(keybuf[1], con::kEnter);
  EXPECT_EQ(screen().at(17, 1), (Cell{' ', kMark}));  // the bar stays on the screen

  // Gives back overlay 1 and the ordinary probes, so nothing opens on arrival and the keys alone
  // drive the second run.
  SetUp();
  reset_toolkit();
  kb.keys({con::kRight, con::kAltKeypad45, con::kEnter});  // the same key code from the keyboard, too
  EXPECT_EQ(menu_h(&bar), 0);
  // Enter stays unread, because the bar ended on the key before it.
  EXPECT_EQ(kb.pending(), 1u);
}

TEST_F(Myio1Bar, NoWorkTablesNoBar) {
  // With overlay 0 the first entry would run on arrival, so an empty calls list proves that the
  // bar gave up before that point.
  bar.overlay = 0;
  con::fail_allocations_after(1);  // the first table is had, the second is not
  EXPECT_EQ(menu_h(&bar), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(screen().at(17, 1), (Cell{'.', kBack}));
}

// The arrow keys walk along the bar from pull-down to pull-down.
TEST_F(Myio1Bar, ArrowsWalkFromPulldownToPulldown) {
  std::vector<menu_item> first = {{"a", nullptr, nullptr}, {"b", nullptr, nullptr}};
  std::vector<menu_item> second = {{"c", nullptr, nullptr}};
  menu_rec m1 = pulldown(first, 1), m2 = pulldown(second, 1);
  // Sets the second box apart from the first. Column 30 is also the first box's right edge, but
  // that corner has another character, so 218 there means the second box.
  m2.left = 30;
  m2.right = 45;
  items[0] = {labels[0], open_pulldown, &m1};
  items[1] = {labels[1], open_pulldown, &m2};
  bar.overlay = 0;
  bar.count = 2;
  std::vector<int> open;  // 1 or 2: which pull-down is drawn at each key read
  kb.on_read = [&](int) {
    bool one = screen().at(10, 5).ch == 218, two = screen().at(30, 5).ch == 218;
    // 12 stands for both boxes at once and 0 for neither, so a box that was not taken away before
    // the next one opened would show in the list.
    open.push_back(one && !two ? 1 : two && !one ? 2 : one ? 12 : 0);
  };
  kb.keys({con::kDown, con::kRight, con::kRight, con::kEsc});
  EXPECT_THROW(menu_h(&bar), con::ScriptEnd);
  // Down stays in the first box, Right closes it and opens the second, and the next Right wraps
  // round to the first. Esc closes that one without moving the bar, which then waits with no box
  // open.
  EXPECT_EQ(open, (std::vector<int>{1, 1, 2, 1, 0}));
  // The Down from the first visit is still in the record: closing writes the entry back, and the
  // second visit opened on it.
  EXPECT_EQ(m1.current, 2);
  EXPECT_EQ(marked_entry(), 1);
}

}  // namespace
