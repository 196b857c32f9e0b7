// The duplicate check as the editor runs it: where the cursor goes once a call sign has been keyed.
#include <string>

#include "tests/headless/editor_fixture.h"

namespace {

using namespace logbook;
using edtest::col;
using edtest::line_of;
using u16 = con::u16;

using EditorDupe = edtest::EditorFixture;

TEST_F(EditorDupe, TheCursorAfterTheLastCharacterOfCall) {
  add(line_of("001", "1200", "UA1A", "599001", "001001"));
  // On a new line at 12:01: Left to the "R", then a whole call sign over it.
  record();
  kb.key(con::kEnter);
  kb.key('1');
  kb.key(con::kLeft);
  kb.text("UA1A");  // checking is off: on to Received
  kb.key(con::kTab);
  kb.key(con::kTab);
  kb.key(con::kTab);  // Received, Sent, Time, then Call on its first character
  kb.text("ZEBU");    // checking on: back to Call, after its first character
  kb.key(con::kLeft);
  kb.text("UA1A");  // a repeat within five minutes: back to the time's last digit
  kb.key('4');      // 12:04, still within five minutes of 12:00
  kb.key(con::kLeft);
  kb.text("UA1A");
  kb.key('5');  // 12:05: five minutes, no duplicate
  kb.key(con::kLeft);
  kb.text("UA1A");
  run();
  struct Step {
    std::size_t keys;
    int field, cur;
  } steps[] = {
      {1, 1, 3},  {2, 2, 1},  {3, 2, 0},  {7, 3, 0},  // off
      {10, 2, 0}, {14, 2, 1},                         // ZEBU
      {15, 2, 0}, {19, 1, 3},                         // duplicate
      {20, 2, 1}, {21, 2, 0}, {25, 1, 3},             // 12:04
      {26, 2, 1}, {27, 2, 0}, {31, 3, 0},             // 12:05
  };
  ASSERT_EQ(snaps.size(), 32u);
  for (const Step& st : steps) {
    EXPECT_EQ(snaps[st.keys].field, st.field) << st.keys;
    EXPECT_EQ(snaps[st.keys].cur, st.cur) << st.keys;
    EXPECT_EQ(snaps[st.keys].x, cursor_col_x(st.field, st.cur)) << st.keys;
  }
  EXPECT_EQ(g_dupe.on, 1);
  EXPECT_EQ(col(1, 1), "1205");
  EXPECT_EQ(col(1, 2), "UA1A");
  EXPECT_EQ(kb.bells(), 2);  // one for each time the cursor went back to Time
}

TEST_F(EditorDupe, DupSetsTheWindowFromTheCallField) {
  add(line_of("001", "1200", "UA1A", "599001", "001001"));
  add(line_of("002", "1202", "ZEBU", "599001", "001001"));  // a keyword left in an earlier line
  g_dupe.on = 1;
  kb.keys({con::kTab});
  kb.text("DUP2");
  kb.keys({con::kLeft});
  kb.text("UA1A");  // 12:02 against 12:00 is two minutes: no duplicate with a window of 2
  run();
  EXPECT_EQ(g_dupe.window, 2);
  EXPECT_EQ(g_log.column, 3);
  EXPECT_EQ(g_log.cursor, 0);
  EXPECT_EQ(g_dupe.on, 1);  // the ZEBU of the earlier line switched nothing
  EXPECT_EQ(kb.bells(), 0);
}

}  // namespace
