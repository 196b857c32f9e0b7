// The block: the mask built from the corners, and the moves that shift a fixed block's contents.
#include <string>
#include <vector>

#include "tests/headless/editor_fixture.h"

namespace {

using namespace logbook;
using edtest::col;
using edtest::text;

// The marked cells as rows of five characters ('#' marked, '.' not), lines 0 to n - 1.
std::vector<std::string> marks(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string r;
    for (int j = 0; j < 5; ++j) r += g_block.cells[i * 5 + j] ? '#' : '.';
    out.push_back(r);
  }
  return out;
}

class Block : public edtest::LogFixture {
 protected:
  // Lines whose columns tell where they came from: line i holds "i" digits in every column.
  void SetUp() override {
    LogFixture::SetUp();
    for (int i = 0; i < 6; ++i) {
      std::string d(6, static_cast<char>('0' + i));
      add(edtest::line_of(d.substr(0, 3).c_str(), d.substr(0, 4).c_str(), d.substr(0, 4).c_str(), d.c_str(),
                          d.c_str()));
    }
  }
  void fix(int top, int left, int bottom, int right) {
    g_block.left = static_cast<u8>(left);
    g_block.right = static_cast<u8>(right);
    g_block.top = static_cast<i16>(top);
    g_block.bottom = static_cast<i16>(bottom);
    ms();
    g_block.state = kFixed;
  }
};

TEST_F(Block, TheMaskCoversTheCornersRectangleOrNothing) {
  g_block.left = 1, g_block.right = 3, g_block.top = 2, g_block.bottom = 4;
  ms();
  EXPECT_EQ(marks(6), (std::vector<std::string>{".....", ".....", ".###.", ".###.", ".###.", "....."}));
  g_block.bottom = 1;  // the far corner above the anchor: an empty block
  ms();
  EXPECT_EQ(marks(6), std::vector<std::string>(6, "....."));
  g_block.left = 4, g_block.right = 4, g_block.top = 399, g_block.bottom = 399;  // the last cell of the table
  ms();
  EXPECT_EQ(g_block.cells[399 * 5 + 4], 1);
  init();
  for (u8 m : g_block.cells) ASSERT_EQ(m, 0);
}

TEST_F(Block, MovingUpCopiesTheColumnsAndTheMarksOneLineUp) {
  fix(3, 2, 3, 3);  // line 3, Call and Received
  moveup();
  EXPECT_EQ(text(2), "222 2222 3333 333333 222222");
  EXPECT_EQ(text(3), "333 3333 3333 333333 333333");  // keeps its characters, unmarked
  EXPECT_EQ(marks(6), (std::vector<std::string>{".....", ".....", "..##.", ".....", ".....", "....."}));
  EXPECT_EQ(g_log.unsaved, 1);
}

TEST_F(Block, MovingDownCopiesTheColumnsAndTheMarksOneLineDown) {
  fix(1, 1, 2, 4);  // lines 1 and 2, Time to Sent
  movedown();
  EXPECT_EQ(text(1), "111 1111 1111 111111 111111");
  EXPECT_EQ(text(2), "222 1111 1111 111111 111111");
  EXPECT_EQ(text(3), "333 2222 2222 222222 222222");
  EXPECT_EQ(text(4), "444 4444 4444 444444 444444");
  EXPECT_EQ(marks(6), (std::vector<std::string>{".....", ".....", ".####", ".####", ".....", "....."}));
}

TEST_F(Block, TheRowAtTheLogsEdgeFallsOff) {
  fix(0, 1, 1, 1);  // Time of lines 0 and 1, moved up
  moveup();
  EXPECT_EQ(col(0, 1), "1111");
  EXPECT_EQ(marks(2), (std::vector<std::string>{".#...", "....."}));
  init();
  fix(4, 4, 5, 4);  // Sent of the last two lines, moved down
  movedown();
  EXPECT_EQ(col(5, 4), "444444");
  EXPECT_EQ(marks(6)[4], ".....");
  EXPECT_EQ(marks(6)[5], "....#");
  movedown();  // the last row falls off too: nothing is marked, the log no longer changes
  EXPECT_EQ(marks(6)[5], ".....");
  EXPECT_EQ(col(5, 4), "444444");
}

TEST_F(Block, UpThenDownPutsTheBlockBackAndLeavesACopyAbove) {
  fix(2, 2, 3, 3);
  moveup();
  movedown();
  EXPECT_EQ(text(1), "111 1111 2222 222222 111111");  // a copy of the block's top row; its own cells are gone
  EXPECT_EQ(text(2), "222 2222 2222 222222 222222");
  EXPECT_EQ(text(3), "333 3333 3333 333333 333333");
  EXPECT_EQ(marks(6), (std::vector<std::string>{".....", ".....", "..##.", "..##.", ".....", "....."}));
}

TEST_F(Block, OnlyAFixedBlockMovesAndTheNumberColumnNever) {
  for (u8 state : {kNoBlock, kMarking}) {
    fix(2, 1, 3, 4);
    g_block.state = state;
    g_log.unsaved = 0;
    moveup();
    movedown();
    EXPECT_EQ(text(2), "222 2222 2222 222222 222222") << int(state);
    EXPECT_EQ(g_log.unsaved, 0) << int(state);
  }
  // A block as wide as the editor makes one (Time to Sent): the numbers and the blanks between the
  // columns stay where they are.
  fix(2, 1, 2, 4);
  for (int k = 0; k < 2; ++k) moveup();
  for (int i = 0; i < 6; ++i) {
    std::string nn(3, static_cast<char>('0' + i));
    EXPECT_EQ(col(i, 0), nn);
    EXPECT_EQ(text(i)[3], ' ');
    EXPECT_EQ(text(i)[8], ' ');
  }
  // A fixed block with no cell left still counts as a change.
  init();
  g_log.unsaved = 0;
  moveup();
  EXPECT_EQ(g_log.unsaved, 1);
}

// The line a move would lose characters of, as the editor's note names it, checked against the move itself.
TEST_F(Block, TheLineAMoveOverwritesIsTheOneWhoseOwnCharactersAreLost) {
  struct Case {
    int top, left, bottom, right;
    bool up;
    int lost;  // -1: nothing lost
    const char* what;
  } cases[] = {
      {3, 2, 4, 3, true, 2, "lines 3-4 up: line 2's Call and Received"},
      {1, 1, 2, 1, false, 3, "lines 1-2 down: line 3's Time"},
      {0, 1, 1, 4, true, 0, "the top row on line 0 falls off"},
      {4, 2, 5, 2, false, 5, "the bottom row on the last line falls off"},
      {0, 2, 0, 2, true, -1, "a row of one line on line 0: nothing is copied"},
      {2, 1, 1, 1, true, -1, "an empty block"},
  };
  for (const Case& c : cases) {
    SetUp();  // the lines as made above, once more
    fix(c.top, c.left, c.bottom, c.right);
    EXPECT_EQ(overwritten_by_move(c.up), c.lost) << c.what;
    std::vector<std::string> before;
    for (int i = 0; i < 6; ++i) before.push_back(text(i));
    c.up ? moveup() : movedown();
    if (c.lost >= 0) {
      EXPECT_NE(text(c.lost), before[c.lost]) << c.what;
    }
    TearDown();
  }
  // The same characters copied over lose nothing; a block not fixed never moves.
  SetUp();
  std::memcpy(g_log.lines[2]->s + txt[2], "3333", 4);
  fix(3, 2, 3, 2);
  EXPECT_EQ(overwritten_by_move(true), -1);
  g_block.state = kMarking;
  EXPECT_EQ(overwritten_by_move(false), -1);
}

}  // namespace
