// Block marking and moves driven by the editor's keys.
#include <string>
#include <vector>

#include "tests/headless/editor_fixture.h"

namespace {

using namespace logbook;
using edtest::col;
using edtest::line_of;
using edtest::text;
using u16 = con::u16;

// The marked cells of lines first to last as rows of five characters ('#' marked).
std::vector<std::string> marks(int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) {
    std::string r;
    for (int j = 0; j < 5; ++j) r += g_block.cells[i * 5 + j] ? '#' : '.';
    out.push_back(r);
  }
  return out;
}
bool no_marks() {
  for (u8 m : g_block.cells)
    if (m) return false;
  return true;
}

class EditorBlock : public edtest::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    // Line i holds the digit i in each of its columns but NN, which holds its number.
    for (int i = 0; i < 10; ++i) {
      std::string d(6, static_cast<char>('0' + i));
      char nn[8];
      std::snprintf(nn, sizeof nn, "%03d", i + 1);
      add(line_of(nn, d.substr(0, 4).c_str(), d.substr(0, 4).c_str(), d.c_str(), d.c_str()));
    }
  }
  // Up four times from the last line: line 5, column Time.
  void to_line5() {
    for (int i = 0; i < 4; ++i) kb.key(con::kUp);
  }
};

TEST_F(EditorBlock, TheBlockFollowsTheArrowsFromItsAnchor) {
  to_line5();
  kb.keys({con::kF4, con::kRight, static_cast<u16>(' '), con::kDown, con::kDown});
  run();
  EXPECT_EQ(g_block.state, kMarking);
  EXPECT_EQ(marks(4, 8), (std::vector<std::string>{".....", ".###.", ".###.", ".###.", "....."}));
  EXPECT_EQ(g_block.left, 1);
  EXPECT_EQ(g_block.right, 3);
  EXPECT_EQ(g_block.top, 5);
  EXPECT_EQ(g_block.bottom, 7);
  EXPECT_EQ(g_log.line, 7);
  EXPECT_EQ(g_log.column, 3);
  EXPECT_EQ(g_log.cursor, 3);
  // The earlier lines show the block blue on white, the rest yellow on blue.
  EXPECT_EQ(at(27, 21).attr, 0xF1);  // line 5, Time (row 22 is line 6, the one before the current)
  EXPECT_EQ(at(27, 20).attr, 0x1E);  // line 4
  EXPECT_EQ(at(43, 22).attr, 0xF1);  // line 6, Received
  EXPECT_EQ(at(53, 22).attr, 0x1E);  // line 6, Sent
  EXPECT_EQ(at(22, 22).attr, 0x1E);  // NN
  EXPECT_EQ(at(34, 23).attr, 0xF1);  // the input row, line 7, Call
  EXPECT_EQ(at(53, 23).attr, 0x3F);
  EXPECT_EQ(text(5), "006 5555 5555 555555 555555");  // marking changes no line
  EXPECT_EQ(g_log.unsaved, 0);
}

TEST_F(EditorBlock, LeftAndUpShrinkTheBlockAndStopAtTheAnchor) {
  to_line5();
  kb.keys({con::kF4, con::kLeft, con::kUp});  // at the anchor: nothing moves
  run();
  EXPECT_EQ(g_log.line, 5);
  EXPECT_EQ(g_log.column, 1);
  EXPECT_EQ(marks(4, 6), (std::vector<std::string>{".....", ".#...", "....."}));
  kb.keys({con::kF10});
  run();
  kb.keys({con::kRight, con::kRight, con::kDown, con::kDown, con::kLeft, con::kUp});
  run();
  EXPECT_EQ(g_log.line, 8);  // reopened on the last line (9), one Up
  EXPECT_EQ(marks(4, 9), (std::vector<std::string>{".....", ".##..", ".##..", ".##..", ".##..", "....."}));
}

TEST_F(EditorBlock, KeysThatMoveTheCursorLeaveTheMarkingBlockUntilTheNextArrow) {
  to_line5();
  kb.keys({con::kF4, con::kRight, con::kDown, static_cast<u16>('\t'), con::kPgUp, con::kDown});
  std::vector<std::string> after_pgup;
  kb.on_read = [&](int n) {
    if (n == 9) after_pgup = marks(4, 7);
  };
  run();
  EXPECT_EQ(after_pgup, (std::vector<std::string>{".....", ".##..", ".##..", "....."}));
  // The next arrow stretches the block from the anchor to the cursor, which stands above it: empty.
  EXPECT_EQ(g_log.line, 1);
  EXPECT_EQ(g_block.bottom, 1);
  EXPECT_EQ(g_block.right, 2);  // Tab moved the cursor, not the block's corner
  EXPECT_EQ(g_log.column, 3);   // marking keeps the column when a line is entered
  EXPECT_TRUE(no_marks());
}

TEST_F(EditorBlock, MarkingTakesNoTypedCharacters) {
  kb.keys({con::kF4, static_cast<u16>('1'), static_cast<u16>('2'), con::kTab, static_cast<u16>('a')});
  run();
  EXPECT_EQ(text(9), "010 9999 9999 999999 999999");
  EXPECT_EQ(g_log.unsaved, 0);
}

TEST_F(EditorBlock, F4FixesTheBlockAndThenDoesNothing) {
  to_line5();
  kb.keys({con::kF4, con::kRight, con::kF4, con::kF4, con::kRight, con::kDown});
  run();
  EXPECT_EQ(g_block.state, kFixed);
  EXPECT_EQ(marks(4, 7), (std::vector<std::string>{".....", ".##..", ".....", "....."}));
  EXPECT_EQ(g_log.line, 6);  // the arrows move the cursor again
  EXPECT_EQ(g_block.bottom, 5);
  EXPECT_EQ(g_block.right, 2);
}

TEST_F(EditorBlock, F5RemovesTheBlockInEveryState) {
  const std::vector<u16> before[] = {{}, {con::kF4, con::kUp}, {con::kF4, con::kUp, con::kF4}};
  for (const auto& keys : before) {
    for (u16 k : keys) kb.key(k);
    kb.keys({con::kF5});
    run();
    EXPECT_EQ(g_block.state, kNoBlock);
    EXPECT_TRUE(no_marks());
    EXPECT_EQ(g_block.left + g_block.right + g_block.top + g_block.bottom, 0);
    EXPECT_EQ(at(27, 23).attr, 0x3F);  // redrawn without it
  }
  EXPECT_EQ(g_log.unsaved, 0);
}

TEST_F(EditorBlock, TheCtrlArrowsMoveOnlyAFixedBlock) {
  std::vector<std::string> before;
  for (int i = 0; i < 10; ++i) before.push_back(text(i));
  for (const std::vector<u16>& keys : {std::vector<u16>{}, std::vector<u16>{con::kF4}}) {
    for (u16 k : keys) kb.key(k);
    kb.keys({con::kUp, con::kCtrlUp, con::kCtrlDown, con::kF5, con::kF10});
    run();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(text(i), before[i]);
    EXPECT_EQ(g_log.unsaved, 0);
    EXPECT_EQ(g_log.line, 9);  // Ctrl+Down still moves the cursor down
  }
}

TEST_F(EditorBlock, AFixedBlockMovesUpAndDownWithItsContents) {
  to_line5();
  kb.keys({con::kTab, con::kF4, con::kRight, con::kF4, con::kCtrlUp});  // line 5, Call and Received
  run();
  EXPECT_EQ(text(4), "005 4444 5555 555555 444444");
  EXPECT_EQ(text(5), "006 5555 5555 555555 555555");
  EXPECT_EQ(marks(3, 6), (std::vector<std::string>{".....", "..##.", ".....", "....."}));
  EXPECT_EQ(g_log.unsaved, 1);
  EXPECT_EQ(g_log.line, 5);
  EXPECT_EQ(at(34, 22).attr, 0xF1);  // the block now stands on the line above the input row
  EXPECT_EQ(at(34, 23).attr, 0x3F);
  EXPECT_EQ(row_text(34, 22, 4), "5555");
  kb.keys({con::kCtrlDown, con::kCtrlDown});
  run();
  EXPECT_EQ(text(5), "006 5555 5555 555555 555555");
  EXPECT_EQ(text(6), "007 6666 5555 555555 666666");
  EXPECT_EQ(marks(4, 7), (std::vector<std::string>{".....", ".....", "..##.", "....."}));
  EXPECT_EQ(g_log.line, 9);  // reopened on the last line, where Ctrl+Down moves no further
  for (int i = 0; i < 10; ++i) {
    char nn[8];
    std::snprintf(nn, sizeof nn, "%03d", i + 1);
    EXPECT_EQ(col(i, 0), nn);  // the numbers never move
  }
}

TEST_F(EditorBlock, TheBlocksEdgeRowFallsOffTheLog) {
  // Lines 0 and 1, Time, moved up: the block loses its top row.
  kb.keys({con::kPgUp, con::kF4, con::kDown, con::kF4, con::kCtrlUp});
  run();
  EXPECT_EQ(col(0, 1), "1111");
  EXPECT_EQ(marks(0, 2), (std::vector<std::string>{".#...", ".....", "....."}));
  EXPECT_EQ(col(0, 0), "001");
  // Lines 8 and 9, Sent, moved down: the block loses its bottom row.
  kb.keys(
      {con::kF5, con::kUp, con::kTab, con::kTab, con::kTab, con::kF4, con::kDown, con::kF4, con::kCtrlDown});
  run();
  EXPECT_EQ(col(9, 4), "888888");
  EXPECT_EQ(marks(7, 9), (std::vector<std::string>{".....", ".....", "....#"}));
}

TEST_F(EditorBlock, TheBlockSurvivesLeavingAndAnotherLogBeingLoaded) {
  // Another call sign's log on file.
  std::memcpy(g_entry.call + kCallValue, "RK3A", 4);
  ASSERT_TRUE(savelog().saved());
  std::memcpy(g_entry.call + kCallValue, "UA1A", 4);

  to_line5();
  kb.keys({con::kF4, con::kRight, con::kDown, con::kF10});
  run();
  EXPECT_EQ(result_, 0);
  kb.keys({con::kRight});  // still marking: the editor opens in the column where marking stopped
  run();
  EXPECT_EQ(g_log.line, 9);
  EXPECT_EQ(g_log.column, 3);
  EXPECT_EQ(g_block.right, 3);
  EXPECT_EQ(marks(4, 7), (std::vector<std::string>{".....", ".###.", ".###.", "....."}));
  kb.keys({con::kF4, con::kF10});
  run();

  // The log is dropped and RK3A's is read when the editor opens: the block is still there and moves.
  allfree(g_log.count);
  g_log.count = 0;
  g_log.unsaved = 0;
  std::memcpy(g_entry.call + kCallValue, "RK3A", 4);
  kb.keys({con::kCtrlDown});
  run();
  EXPECT_EQ(g_log.count, 10);
  EXPECT_EQ(g_block.state, kFixed);
  EXPECT_EQ(marks(5, 9), (std::vector<std::string>{".....", ".###.", ".###.", ".....", "....."}));
  EXPECT_EQ(text(6), "007 5555 5555 555555 666666");
  EXPECT_EQ(text(7), "008 6666 6666 666666 777777");
  EXPECT_EQ(at(27, 21).attr, 0xF1);
  EXPECT_EQ(at(27, 22).attr, 0x1E);
}

}  // namespace
