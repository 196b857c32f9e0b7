// The editor's status line on row 4: what it shows after each event and once the event's note has gone,
// that it is drawn only when what it shows changes, and that it changes no cell outside row 4's columns
// 2 to 79 (every screen compared with the same run without it).
#include <string>
#include <vector>

#include "logbook/status_line.h"
#include "tests/headless/editor_fixture.h"

namespace {

using namespace logbook;
using edtest::line_of;
using u16 = con::u16;

using edtest::ch;
using edtest::row4;

// The row as the status line should show it, columns 2 to 79: the count from column 3, the middle from
// column 17, "Unsaved" from column 60, "F1 Help" from column 72.
std::string status_row(const std::string& count, const std::string& middle, bool unsaved) {
  std::string row(78, ' ');
  row.replace(1, count.size(), count);
  row.replace(15, middle.size(), middle);
  if (unsaved) row.replace(58, 7, "Unsaved");
  row.replace(70, 7, "F1 Help");
  return row;
}

// A note longer than the middle's room, from column 3 in place of the count.
std::string long_note_row(const std::string& note, bool unsaved) {
  std::string row = status_row("", "", unsaved);
  row.replace(1, note.size(), note);
  return row;
}

class StatusLine : public edtest::EditorFixture {
 protected:
  struct Run {
    std::vector<con::Screen> shots;  // before each key, and after the last
    std::vector<int> bells;          // rung so far, at each shot
  };

  // A log of 32 lines, line 31 with RC5A at 12:31, the menus' background under the editor; the editor opened
  // on it with the status line on or off, and the keys played.
  Run play(bool with_status, const std::vector<u16>& keys) {
    LogFixture::SetUp();
    for (int i = 1; i <= 32; ++i) {
      char nn[4], time[5], ser[7];
      std::snprintf(nn, sizeof nn, "%03d", i);
      std::snprintf(time, sizeof time, "%04d", 1200 + i);
      std::snprintf(ser, sizeof ser, "599%03d", i);
      add(line_of(nn, time, i == 31 ? "RC5A" : "UA1A", ser, ser));
    }
    g_status.on = with_status;
    con::HeadlessDriver d;
    myio1::fill_win(1, 1, 80, 25, 176, 0x17);
    Run r;
    d.on_read = [&](int) {
      r.shots.push_back(con::screen());
      r.bells.push_back(d.bells());
    };
    for (u16 k : keys) d.key(k);
    con::run_headless([] { edit(); });
    r.shots.push_back(con::screen());
    r.bells.push_back(d.bells());
    return r;
  }

  // The script of events, and what the status line shows before the key at `at` is read.
  struct Want {
    std::size_t at;
    std::string row;
  };
  std::vector<u16> keys;
  std::vector<Want> want;
  void then(std::initializer_list<u16> k, const std::string& count, const std::string& middle, bool unsaved) {
    keys.insert(keys.end(), k);
    want.push_back({keys.size(), status_row(count, middle, unsaved)});
  }
  void then_long(std::initializer_list<u16> k, const std::string& note, bool unsaved) {
    keys.insert(keys.end(), k);
    want.push_back({keys.size(), long_note_row(note, unsaved)});
  }
  void make_script() {
    const char* on3 = "Dupe check on, 3 min";
    then({}, "QSO 32/400", "Dupe check off", false);
    then({con::kTab, ch('Z'), ch('E'), ch('B'), ch('U')}, "QSO 32/400", "Dupe check on, 5 min", true);
    then({con::kLeft, ch('D'), ch('U'), ch('P'), ch('3')}, "QSO 32/400", "Dupe window 3 min", true);
    then({con::kLeft}, "QSO 32/400", on3, true);
    const char* dupe = "Dupe of line 031: cursor back on Time";
    then({ch('R'), ch('C'), ch('5'), ch('A')}, "QSO 32/400", dupe, true);
    then({ch('3')}, "QSO 32/400", dupe, true);  // the time corrected to 12:33: the note stays on the line
    then({con::kF2}, "QSO 32/400", "Saved UA1A.log", false);
    then({con::kLeft}, "QSO 32/400", dupe, false);
    // Up leaves the line and the dupe's note with it; a block of Time on lines 30 to 32.
    then({con::kUp, con::kUp, con::kF4, con::kDown, con::kDown, con::kF4}, "QSO 32/400",
         "Block fixed: 3 lines x 1 column", false);
    then({con::kDown}, "QSO 32/400", on3, false);  // back on line 32, without the dupe's note
    then_long({con::kCtrlUp}, "Line 029 overwritten by the block (Ctrl+Z undoes)", true);
    then({con::kCtrlZ}, "QSO 32/400", "Undone: block moved up", false);
    then({con::kF5}, "QSO 32/400", on3, false);
    then({con::kF1, con::kRight}, "QSO 32/400", on3, false);  // the help window and the key that closes it
    // Enter leaves line 32, whose Sent does not pass on line 31's exchange: the line check says so.
    then_long({con::kEnter}, "Line 032: Sent should be 031032 (Shift+F6 renumbers)", true);
    then({con::kLeft}, "QSO 33/400", on3, true);
    then({con::kPgUp, con::kShiftF6}, "QSO 33/400", "Sent renumbered: lines 018 to 033", true);
    then({con::kLeft}, "QSO 33/400", on3, true);
    keys.push_back(con::kF10);
  }
};

TEST_F(StatusLine, ShowsEachEventUntilTheNextKey) {
  make_script();
  Run r = play(true, keys);
  ASSERT_EQ(r.shots.size(), keys.size() + 1);
  for (const Want& w : want) {
    const con::Screen& s = r.shots[w.at];
    EXPECT_EQ(row4(s), w.row) << "before key " << w.at;
    for (int x = 2; x <= 79; ++x)
      ASSERT_EQ(s.at(x, 4).attr, 0x1E) << "column " << x << " before key " << w.at;
  }
  // The bell rang with the dupe, and only then.
  const std::size_t dupe = want[4].at;
  EXPECT_EQ(r.bells[dupe - 1], 0);
  EXPECT_EQ(r.bells[dupe], 1);
  EXPECT_EQ(r.bells.back(), 1);
  // Gone with the editor: the row holds what was under it.
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(r.shots.back().at(x, 4), (con::Cell{176, 0x17})) << x;
}

TEST_F(StatusLine, ChangesNoCellOutsideItsRow) {
  make_script();
  std::size_t help_at = 0;  // F1's place in the script
  while (keys[help_at] != con::kF1) ++help_at;
  Run with = play(true, keys);
  Run without = play(false, keys);
  ASSERT_EQ(with.shots.size(), without.shots.size());
  for (std::size_t i = 0; i < with.shots.size(); ++i) {
    const con::Screen &a = with.shots[i], &b = without.shots[i];
    // Outside row 4 only the further keys beside the help window, in the editor's background.
    const bool help_up = i == help_at + 1;
    int differ = 0;
    for (int y = 1; y <= con::kRows; ++y)
      for (int x = 1; x <= con::kCols; ++x)
        if (!(y == 4 && x >= 2 && x <= 79) && !(a.at(x, y) == b.at(x, y)) &&
            !(help_up && b.at(x, y) == con::Cell{0xB0, 0x17}))
          ++differ;
    EXPECT_EQ(differ, 0) << "cells differ before key " << i;
    EXPECT_EQ(a.cur_x, b.cur_x) << i;
    EXPECT_EQ(a.cur_y, b.cur_y) << i;
    EXPECT_EQ(a.cursor_visible(), b.cursor_visible()) << i;
    EXPECT_EQ(with.bells[i], without.bells[i]) << i;
    // Without it the row is the editor's background while the editor is open.
    if (i + 1 < with.shots.size()) {
      for (int x = 2; x <= 79; ++x)
        ASSERT_EQ(b.at(x, 4), (con::Cell{0xB0, 0x17})) << x << " before key " << i;
    }
  }
}

TEST_F(StatusLine, DrawnOnlyWhenWhatItShowsChanges) {
  make_log(2);
  std::string q;  // the first character of the count before each key
  kb.on_read = [&](int n) {
    q += static_cast<char>(at(3, 4).ch);
    if (n == 1) con::screen().at(3, 4).ch = 'X';  // a mark the line does not know of
  };
  run({con::kLeft, con::kLeft, ch('5'), con::kLeft});
  // Left changes nothing it shows, so the mark stays; the typed digit makes the log unsaved, and the line is
  // drawn whole again.
  EXPECT_EQ(q, "QQXQQ");
}

TEST_F(StatusLine, NotesOfZebuOffAndOfBlocksOfEveryShape) {
  make_log(20);
  g_dupe.on = 1;
  struct Case {
    std::vector<u16> keys;  // the editor opens on the last line, in Time; F10 follows
    std::string note;
  } cases[] = {
      {{con::kTab, ch('Z'), ch('E'), ch('B'), ch('U')}, "Dupe check off"},
      {{con::kF4, con::kF4}, "Block fixed: 1 line x 1 column"},
      {{con::kF5, con::kF4, con::kRight, con::kRight, con::kF4}, "Block fixed: 1 line x 3 columns"},
      // Marking from line 20, PgUp to line 4, Down: the block runs from line 20 to line 5, which is none.
      {{con::kF5, con::kF4, con::kPgUp, con::kDown, con::kF4}, "Block fixed: no cells"},
  };
  for (const Case& c : cases) {
    std::string last;
    kb.on_read = [&](int) { last = row4(con::screen()); };
    for (u16 k : c.keys) kb.key(k);
    kb.key(con::kF10);
    run();
    EXPECT_EQ(last.substr(15, c.note.size() + 1), c.note + " ");
  }
  EXPECT_EQ(g_dupe.on, 0);
}

}  // namespace
