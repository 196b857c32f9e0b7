// The log editor driven by keys: opening, typing into the columns, new lines, moving between columns and
// lines, F6, the table's limit, and leaving.
#include <cstdio>
#include <tuple>

#include "tests/headless/editor_fixture.h"

namespace {

using namespace logbook;
using edtest::col;
using edtest::line_of;
using edtest::text;
using u16 = con::u16;

constexpr u16 ch(char c) {
  return static_cast<u16>(static_cast<unsigned char>(c));
}

class Editor : public edtest::EditorFixture {
 protected:
  // The cursor on screen and the editing position agree: row 23, at the column's place plus the index.
  void expect_at(int want_field, int want_cur) {
    EXPECT_EQ(g_log.column, want_field);
    EXPECT_EQ(g_log.cursor, want_cur);
    EXPECT_EQ(cursor_y(), 23);
    EXPECT_EQ(cursor_x(), cursor_col_x(want_field, want_cur));
  }
};

TEST_F(Editor, ANewLogStartsFromTheFirstLineTemplate) {
  kb.key('y');  // " Create a new file ? "
  EXPECT_EQ(run().kind, con::RunEnd::kScriptEnded);
  EXPECT_EQ(g_log.count, 1);
  EXPECT_EQ(text(0), "001 0000 R    000001 000001");
  EXPECT_EQ(g_log.unsaved, 1);
  EXPECT_EQ(g_log.line, 0);
  expect_at(1, 3);  // on the last digit of Time
  EXPECT_EQ(row_text(22, 23, 37), "001  0000   R        000001    000001");
  for (int y = 8; y <= 22; ++y) EXPECT_EQ(row_text(20, y, 41), std::string(41, ' ')) << y;
}

TEST_F(Editor, NoCreateAndNoOpeningWhenDeclined) {
  for (u16 answer : {ch('n'), ch('\r'), con::kEsc}) {
    kb.key(answer);
    EXPECT_EQ(run().kind, con::RunEnd::kReturned);
    EXPECT_EQ(result_, static_cast<con::i16>(con::kLeft));
    EXPECT_EQ(g_log.count, 0);
    EXPECT_EQ(at(2, 2).ch, ' ');  // nothing drawn
  }
}

TEST_F(Editor, NoRoomForTheScreenCopyMeansNoEditor) {
  make_log(2);
  con::fail_allocations_after(0);
  EXPECT_EQ(run().kind, con::RunEnd::kReturned);
  con::fail_allocations_after(-1);
  EXPECT_EQ(result_, -1);
  EXPECT_EQ(at(2, 2).ch, ' ');
  EXPECT_EQ(at(2, 2).attr, 0x07);
}

TEST_F(Editor, TypingALineColumnByColumn) {
  make_log(1);
  add(line_of("002", "1431", "R   ", "000000", "000000"));
  record();
  kb.key(ch('2'));  // replaces the last digit of the time, then the cursor goes past the "R"
  kb.text("ua3");   // upper-cased; the last one runs the check (off) and goes on to Received
  kb.text("599012");
  kb.text("123456");  // the last digit of Sent goes back to Time on the same line
  run();
  ASSERT_EQ(snaps.size(), 17u);
  struct Step {
    std::size_t keys;
    int field, cur;
  } steps[] = {{0, 1, 3}, {1, 2, 1}, {2, 2, 2}, {4, 3, 0}, {9, 3, 5}, {10, 4, 0}, {15, 4, 5}, {16, 1, 0}};
  for (const Step& st : steps) {
    const Snap& sn = snaps[st.keys];
    EXPECT_EQ(sn.field, st.field) << st.keys;
    EXPECT_EQ(sn.cur, st.cur) << st.keys;
    EXPECT_EQ(sn.x, cursor_col_x(st.field, st.cur)) << st.keys;
    EXPECT_EQ(sn.y, 23) << st.keys;
    EXPECT_EQ(sn.point, 1) << st.keys;
  }
  EXPECT_EQ(g_log.count, 2);
  EXPECT_EQ(text(1), "002 1432 RUA3 599012 123456");
  EXPECT_EQ(row_text(22, 23, 37), "002  1432   RUA3     599012    123456");
  EXPECT_EQ(g_log.unsaved, 1);
}

TEST_F(Editor, CharactersAColumnDoesNotTakeChangeNothing) {
  // Letters only go into Call; blanks never reach a column (Space is Right), nor do punctuation, control
  // characters or Cyrillic letters.
  struct Case {
    std::vector<u16> to_column;  // keys that bring the cursor to the column
    int field;
    std::vector<u16> typed;
  } cases[] = {
      {{}, 1, {ch('a'), ch('Z'), ch('.'), ch('-'), ch('\x02'), 0xA4, 0x80}},
      {{con::kTab}, 2, {ch('.'), ch('-'), ch('\x02'), 0xA4, 0x80, ch('~')}},
      {{con::kTab, con::kTab}, 3, {ch('a'), ch('.'), 0xA4}},
      {{con::kTab, con::kTab, con::kTab}, 4, {ch('q'), ch(','), 0xE0}},
  };
  make_log(2);
  for (const Case& c : cases) {
    g_log.unsaved = 0;
    std::string before = text(1);
    for (u16 k : c.to_column) kb.key(k);
    for (u16 k : c.typed) kb.key(k);
    run();
    EXPECT_EQ(text(1), before) << c.field;
    EXPECT_EQ(g_log.unsaved, 0) << c.field;
    expect_at(c.field, c.field == 1 ? 3 : 0);
    kb.key(con::kF10);
    run();
  }
}

TEST_F(Editor, EnterGeneratesTheNextLineFromThePreviousOne) {
  make_log(6);
  add(line_of("007", "1432", "UA1A", "599045", "123006"));
  run({ch('\r')});
  EXPECT_EQ(g_log.count, 8);
  EXPECT_EQ(g_log.line, 7);
  EXPECT_EQ(text(7), "008 1432 R    000000 045007");
  EXPECT_EQ(g_log.lines[7]->s[27], '\0');
  EXPECT_EQ(g_log.unsaved, 1);
  expect_at(1, 3);
  EXPECT_EQ(row_text(22, 22, 3), "007");  // the line before, just above the input row
  EXPECT_EQ(row_text(22, 23, 3), "008");
}

TEST_F(Editor, TheSerialAfter999Is000) {
  // Generation and F6 both keep Sent at three digits of serial.
  make_log(1);
  add(line_of("002", "1200", "UA1A", "599123", "045999"));
  add(line_of("003", "1201", "UA1B", "599000", "777777"));
  run({con::kUp, con::kF6});
  EXPECT_EQ(col(2, 4), "123000");
  EXPECT_EQ(text(1), "002 1200 UA1A 599123 045999");
  std::memcpy(g_log.lines[2]->s + 21, "000999", 6);
  run({ch('\r')});
  EXPECT_EQ(text(3), "004 1201 R    000000 000000");
  EXPECT_EQ(g_log.lines[3]->s[27], '\0');
}

TEST_F(Editor, TabLeftRightAndSpaceWrapBetweenTheColumns) {
  struct Case {
    std::vector<u16> keys;
    int field, cur;
  } cases[] = {
      {{}, 1, 3},
      {{con::kTab}, 2, 0},  // on the "R"
      {{con::kTab, con::kTab, con::kTab}, 4, 0},
      {{con::kTab, con::kTab, con::kTab, con::kTab}, 1, 0},  // Tab in Sent goes to Time
      {{con::kRight}, 2, 0},
      {{ch(' ')}, 2, 0},  // Space is Right
      {{con::kLeft}, 1, 2},
      {{con::kLeft, con::kLeft, con::kLeft, con::kLeft}, 4, 5},  // Left on index 0 of Time
      {{con::kTab, con::kLeft}, 1, 3},
      {{con::kTab, con::kTab, con::kTab, con::kRight, con::kRight, con::kRight, con::kRight, con::kRight},
       4,
       5},
      {{con::kTab, con::kTab, con::kTab, con::kRight, con::kRight, con::kRight, con::kRight, con::kRight,
        con::kRight},
       1,
       0},  // Right on the last character of Sent
  };
  make_log(2);
  for (const Case& c : cases) {
    for (u16 k : c.keys) kb.key(k);
    run();
    SCOPED_TRACE(c.keys.size());
    expect_at(c.field, c.cur);
    kb.key(con::kF10);
    run();
  }
  EXPECT_EQ(g_log.unsaved, 0);
}

TEST_F(Editor, UpDownAndPagesStopAtTheEnds) {
  struct Case {
    std::vector<u16> keys;
    int point, field, cur;
  } cases[] = {
      {{}, 29, 1, 3},
      {{con::kDown}, 29, 1, 3},  // no new line
      {{con::kUp}, 28, 1, 3},
      {{con::kUp, con::kDown}, 29, 1, 3},
      {{con::kPgUp}, 13, 1, 3},
      {{con::kTab, con::kPgUp}, 13, 2, 0},  // the pages keep the column
      {{con::kPgUp, con::kPgUp}, 0, 1, 3},
      {{con::kPgUp, con::kPgUp, con::kPgUp}, 0, 1, 3},
      {{con::kPgUp, con::kPgUp, con::kTab, con::kUp}, 0, 1, 3},  // Up on line 0: back to the time's end
      {{con::kPgUp, con::kPgUp, con::kPgDn}, 16, 1, 3},
      {{con::kPgDn}, 29, 1, 3},
      {{con::kUp, con::kUp, con::kUp, con::kUp, con::kUp, con::kUp, con::kUp, con::kUp, con::kUp, con::kUp,
        con::kPgDn},
       29,
       1,
       3},                                  // from ten lines before the end
      {{con::kTab, con::kDown}, 29, 1, 3},  // Up and Down enter the line anew
  };
  make_log(30);
  for (const Case& c : cases) {
    for (u16 k : c.keys) kb.key(k);
    run();
    SCOPED_TRACE(::testing::Message() << c.keys.size() << " keys to line " << c.point);
    EXPECT_EQ(g_log.line, c.point);
    expect_at(c.field, c.cur);
    EXPECT_EQ(g_log.count, 30);
    EXPECT_EQ(row_text(22, 23, 3), col(c.point, 0));
    if (c.point > 0) {
      EXPECT_EQ(row_text(22, 22, 3), col(c.point - 1, 0));
    } else {
      EXPECT_EQ(row_text(20, 22, 41), std::string(41, ' '));
    }
    kb.key(con::kF10);
    run();
  }
  EXPECT_EQ(g_log.unsaved, 0);
}

TEST_F(Editor, F6RenumbersTheNextLinesOneByOne) {
  add(line_of("001", "1200", "UA1A", "599041", "000007"));
  add(line_of("002", "1201", "UA1B", "599042", "555555"));
  add(line_of("003", "1202", "UA1C", "599043", "000009"));
  add(line_of("004", "1203", "UA1D", "599044", "888888"));
  run({con::kF6});  // on the last line: nothing
  EXPECT_EQ(text(3), "004 1203 UA1D 599044 888888");
  EXPECT_EQ(g_log.line, 3);
  EXPECT_EQ(g_log.unsaved, 0);
  run({con::kTab, con::kPgUp, con::kF6, con::kF6});
  EXPECT_EQ(text(1), "002 1201 UA1B 599042 041008");
  EXPECT_EQ(text(2), "003 1202 UA1C 599043 042009");
  EXPECT_EQ(text(3), "004 1203 UA1D 599044 888888");
  EXPECT_EQ(g_log.line, 2);
  expect_at(2, 0);  // F6 keeps the column
  EXPECT_EQ(g_log.unsaved, 1);
  EXPECT_EQ(row_text(53, 23, 6), "042009");
  run({con::kUp, con::kF6});  // a Sent that ends in 009 gives the next line 010
  EXPECT_EQ(text(2), "003 1202 UA1C 599043 042009");
  EXPECT_EQ(text(3), "004 1203 UA1D 599044 043010");
  EXPECT_EQ(g_log.count, 4);
}

TEST_F(Editor, ShiftF6RenumbersEveryLaterLineAfterAReceivedNumberIsCorrected) {
  // 30 lines; line 12 was received as 599219 and is corrected to 599417 in the editor. The Sent columns of
  // lines 13 to 30 are stale; line 12's serial is 985, so the serials pass 999.
  const char* received[30] = {"011", "250", "037", "480", "902", "005", "061", "333", "128", "077",
                              "640", "219", "003", "996", "058", "710", "042", "181", "500", "088",
                              "012", "347", "905", "066", "270", "019", "831", "402", "154", "999"};
  const char* sent_before[12] = {"000974", "011975", "250976", "037977", "480978", "902979",
                                 "005980", "061981", "333982", "128983", "077984", "640985"};
  for (int i = 0; i < 30; ++i) {
    char nn[4], time[5];
    std::snprintf(nn, sizeof nn, "%03d", i + 1);
    std::snprintf(time, sizeof time, "%04d", 1300 + i);
    add(line_of(nn, time, "UA1A", (std::string("599") + received[i]).c_str(),
                i < 12 ? sent_before[i] : "444444"));
  }
  run({con::kShiftF6});  // on the last line: nothing
  EXPECT_EQ(col(29, 4), "444444");
  EXPECT_EQ(g_log.unsaved, 0);

  std::vector<std::string> others;  // NN, Time, Call and Received of every line
  for (int i = 0; i < 30; ++i) others.push_back(text(i).substr(0, 20));
  others[11].replace(14, 6, "599417");
  kb.keys({con::kPgUp, con::kUp, con::kUp, con::kTab, con::kTab});  // line 12, Received
  kb.text("599417");
  kb.key(con::kShiftF6);
  run();
  const char* want[30] = {"000974", "011975", "250976", "037977", "480978", "902979", "005980", "061981",
                          "333982", "128983", "077984", "640985", "417986", "003987", "996988", "058989",
                          "710990", "042991", "181992", "500993", "088994", "012995", "347996", "905997",
                          "066998", "270999", "019000", "831001", "402002", "154003"};
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(col(i, 4), want[i]) << "line " << i + 1;
    EXPECT_EQ(text(i).substr(0, 20), others[i]) << "line " << i + 1;
  }
  EXPECT_EQ(g_log.unsaved, 1);
  EXPECT_EQ(g_log.count, 30);
  EXPECT_EQ(g_log.line, 29);  // on to the last line, as F6 pressed to the end would go
  expect_at(4, 0);            // in the column where the key was pressed
  EXPECT_EQ(row_text(53, 23, 6), "154003");
  EXPECT_EQ(row_text(53, 22, 6), "402002");
}

TEST_F(Editor, TheTableHoldsFourHundredLines) {
  make_log(400);
  kb.on_read = [&](int n) {
    if (n == 1) {  // the box waits for its key
      EXPECT_EQ(row_text(20, 13, 40), " The log holds its maximum of 400 lines ");
    }
  };
  run({ch('\r'), ch('x'), con::kDown, con::kPgDn, con::kF6, con::kCtrlDown});
  kb.on_read = nullptr;
  EXPECT_EQ(g_log.count, 400);
  EXPECT_EQ(g_log.line, 399);
  expect_at(1, 3);
  EXPECT_EQ(row_text(22, 23, 3), "400");
  EXPECT_EQ(row_text(20, 13, 40), "  " + col(389, 0) + "  " + col(389, 1) + "   " + col(389, 2) + "     " +
                                      col(389, 3) + "    " + col(389, 4) + " ");  // the box has gone
  EXPECT_EQ(g_log.unsaved, 0);
}

TEST_F(Editor, ANewLineWithoutMemoryIsReportedAndTheLogStaysSavable) {
  make_log(3);
  kb.on_read = [&](int n) {
    if (n == 0) con::fail_allocations_after(0);  // Enter finds no memory for the line
    if (n == 1) {
      EXPECT_EQ(row_text(32, 13, 16), "OUT OF MEMORY!!!");
      con::fail_allocations_after(-1);
    }
  };
  run({ch('\r'), ch('x'), ch('7'), con::kF2});
  kb.on_read = nullptr;
  EXPECT_EQ(g_log.count, 3);
  EXPECT_EQ(g_log.line, 2);
  EXPECT_EQ(g_log.lines[3], nullptr);
  EXPECT_EQ(col(2, 1), "1207");  // the editor went on
  EXPECT_EQ(g_log.unsaved, 0);   // and F2 wrote the log
  EXPECT_TRUE(std::filesystem::exists("UA1A.log"));
  EXPECT_EQ(std::filesystem::file_size("UA1A.log"), 498u + 21 + 2 + 20 + 2 + 20 + 2 + 3 * 29);
}

TEST_F(Editor, LeavingPutsTheScreenBackAndKeepsTheLog) {
  struct Case {
    u16 key;
    std::array<u16, 4> queued;  // the key queue afterwards, front first
  } cases[] = {
      {con::kF10, {}},
      {con::kEsc, {}},
      {con::kF3, {con::kF10, con::kLeft, con::kEnter, con::kRight}},
  };
  make_log(2);
  for (const Case& c : cases) {
    myio1::reset_toolkit();
    con::screen().at(5, 5) = {'Q', 0x4E};
    const con::Screen before = con::screen();
    run({ch('9'), c.key});
    EXPECT_EQ(result_, 0);
    EXPECT_TRUE(before.cells == con::screen().cells);
    EXPECT_EQ(col(1, 1), "1209");
    EXPECT_EQ(g_log.unsaved, 1);  // leaving does not save
    EXPECT_FALSE(std::filesystem::exists("UA1A.log"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(myio1::keybuf[i], c.queued[i]) << i;
    EXPECT_EQ(myio1::keybuf[4], 0);
    std::memcpy(g_log.lines[1]->s + 4, "1200", 4);
    g_log.unsaved = 0;
  }
}

TEST_F(Editor, ReopensOnTheLastLine) {
  make_log(5);
  run({con::kPgUp, con::kF10});
  EXPECT_EQ(g_log.line, 0);
  run();
  EXPECT_EQ(g_log.line, 4);
  expect_at(1, 3);
}

}  // namespace
