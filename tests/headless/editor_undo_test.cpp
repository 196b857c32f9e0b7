// The editor's mistakes that cost nothing: Ctrl+Z takes back every kind of change step by step to the log as
// it was loaded, the unsaved flag following the bytes last saved; Ctrl+Y deletes a line after a question;
// the line check of logfile/ tells on the status line what is wrong with the line the cursor leaves.
#include <string>
#include <vector>

#include "logbook/status_line.h"
#include "logbook/undo.h"
#include "logfile/line_check.h"
#include "tests/headless/editor_fixture.h"

namespace {

using namespace logbook;
using edtest::line_of;
using u16 = con::u16;

using edtest::ch;

std::vector<std::string> log_now() {
  std::vector<std::string> lines;
  for (int i = 0; i < g_log.count; ++i) lines.emplace_back(g_log.lines[i]->s, sizeof(log_line));
  return lines;
}

std::string row4() {
  return edtest::row4(con::screen());
}

class EditorUndo : public edtest::EditorFixture {
 protected:
  // A log of five lines, as if loaded: nothing unsaved. The Sent of lines 2 and 4 is stale, so that F6 and
  // Shift+F6 have something to put right.
  void loaded_log() {
    add(line_of("001", "1200", "UA1A", "599001", "000001"));
    add(line_of("002", "1201", "UA1B", "599002", "001999"));
    add(line_of("003", "1202", "UA1C", "599003", "002003"));
    add(line_of("004", "1203", "UA1D", "599004", "003999"));
    add(line_of("005", "1204", "UA1E", "599005", "004005"));
    g_log.unsaved = 0;
  }

  // What stood before each key was read: the log, the flag and the status line.
  struct Seen {
    std::vector<std::string> log;
    int unsaved;
    std::string status;
  };
  std::vector<Seen> seen;
  void watch() {
    kb.on_read = [this](int) { seen.push_back({log_now(), g_log.unsaved, row4()}); };
  }
  void end_run() {
    kb.key(con::kF10);
    run();
    seen.push_back({log_now(), g_log.unsaved, row4()});
  }
};

// One change of each kind, then as many Ctrl+Z: each one brings back the log as it stood before the change
// it takes back, the status line names it, and the last one ends at the loaded log byte for byte, saved.
TEST_F(EditorUndo, EveryKindOfChangeIsTakenBackStepByStepToTheLoadedLog) {
  loaded_log();
  const std::vector<std::string> loaded = log_now();
  struct Change {
    std::vector<u16> keys;  // the last one makes the change
    const char* undone;
  } changes[] = {
      {{ch('7')}, "typed character"},
      {{con::kEnter}, "new line"},
      {{ch('9')}, "typed character"},
      {{con::kUp, con::kUp, con::kUp, con::kF6}, "F6 renumbering"},
      {{con::kPgUp, con::kShiftF6}, "Shift+F6 renumbering"},
      {{con::kPgUp, con::kDown, con::kF4, con::kRight, con::kDown, con::kF4, con::kCtrlUp}, "block moved up"},
      {{con::kCtrlDown}, "block moved down"},
      {{con::kDown, con::kCtrlY, ch('y')}, "line 005 deleted"},
  };
  watch();
  std::vector<std::size_t> before;  // the read of each change's last key: the log before the change
  std::size_t k = 0;
  for (const Change& c : changes) {
    for (u16 key : c.keys) kb.key(key);
    k += c.keys.size();
    before.push_back(k - 1);
  }
  const std::size_t first_undo = k;
  const std::size_t undos = std::size(changes) + 1;  // one more than there are changes
  for (std::size_t i = 0; i < undos; ++i) kb.key(con::kCtrlZ);
  end_run();
  ASSERT_EQ(seen.size(), k + undos + 2);
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    const std::size_t after_undo = first_undo + i + 1;  // the shot after the (i+1)-th Ctrl+Z
    const std::size_t change = std::size(changes) - 1 - i;
    EXPECT_EQ(seen[after_undo].log, seen[before[change]].log) << "undo " << i + 1;
    EXPECT_NE(seen[after_undo].status.find(std::string("Undone: ") + changes[change].undone),
              std::string::npos)
        << seen[after_undo].status;
    EXPECT_EQ(seen[after_undo].unsaved, change == 0 ? 0 : 1) << "undo " << i + 1;
  }
  EXPECT_NE(seen[first_undo + undos].status.find("Nothing to undo"), std::string::npos);
  EXPECT_EQ(log_now(), loaded);
  EXPECT_EQ(g_log.unsaved, 0);
}

// After a save the flag is clear exactly at the bytes saved: undone past them the log is unsaved again.
TEST_F(EditorUndo, TheUnsavedFlagFollowsTheBytesLastSaved) {
  loaded_log();
  watch();
  kb.keys({ch('7'), con::kF2, ch('8'), con::kCtrlZ, con::kCtrlZ});
  end_run();
  ASSERT_EQ(seen.size(), 7u);     // before each key, and after the editor
  EXPECT_EQ(seen[1].unsaved, 1);  // 7 typed
  EXPECT_EQ(seen[2].unsaved, 0);  // saved
  EXPECT_EQ(seen[3].unsaved, 1);  // 8 typed
  EXPECT_EQ(seen[4].unsaved, 0);  // back at the bytes saved
  EXPECT_EQ(seen[5].unsaved, 1);  // before them: the file holds the 7
  EXPECT_EQ(seen[5].log[4].substr(0, 27), line_of("005", "1204", "UA1E", "599005", "004005"));
}

// The history holds the last 1,000 changes: more typing than that undoes down to the 1,000th change back.
TEST_F(EditorUndo, TheHistoryKeepsTheLastThousandChanges) {
  loaded_log();
  // Typed on, the cursor runs through the same 19 cells of the line (Time from its last digit, Call from its
  // second character, Received, Sent, Time): each round its own digit, none of them in the line before, so
  // that every key changes a byte.
  for (int i = 0; i < 1100; ++i) kb.key(ch(static_cast<char>('3' + (i / 19) % 6)));
  std::vector<std::string> after_100;
  int typed = 0;
  kb.on_read = [&](int) {
    if (typed++ == 100) after_100 = log_now();
  };
  for (int i = 0; i < 1001; ++i) kb.key(con::kCtrlZ);
  kb.key(con::kF10);
  run();
  EXPECT_EQ(log_now(), after_100);
  EXPECT_TRUE(g_undo.steps.empty());
  EXPECT_EQ(g_log.unsaved, 1);
}

// Ctrl+Y on the first, a middle and the last line: the later lines move up with their NN renumbered and
// every other column kept; the note names the line whose relay is now stale; Ctrl+Z puts the line back.
TEST_F(EditorUndo, CtrlYDeletesALineAfterTheQuestionAndCtrlZPutsItBack) {
  struct Case {
    int line;  // 0-based, the cursor's line
    const char* note;
  } cases[] = {
      {0, "Line 001 deleted"},
      {2, "Relay stale from line 003 (Shift+F6 renumbers)"},
      {4, "Line 005 deleted"},
  };
  for (const Case& c : cases) {
    LogFixture::TearDown();
    LogFixture::SetUp();
    loaded_log();
    const std::vector<std::string> loaded = log_now();
    g_block.state = kFixed;  // a fixed block goes with a deletion
    g_block.cells[7] = 1;
    con::HeadlessDriver d;
    std::vector<std::string> status;
    bool asked = false;
    d.on_read = [&](int) {
      status.push_back(row4());
      asked = asked || edtest::EditorFixture::row_text(31, 13, 19) ==
                           " Delete line 00" + std::to_string(c.line + 1) + " ? ";
    };
    for (int i = 0; i < 4 - c.line; ++i) d.key(con::kUp);
    d.keys({con::kCtrlY, ch('y'), con::kCtrlZ, con::kF10});
    con::run_headless([] { edit(); });
    EXPECT_TRUE(asked) << c.line;
    const std::size_t after_delete = static_cast<std::size_t>(4 - c.line) + 2;
    ASSERT_GT(status.size(), after_delete);
    EXPECT_NE(status[after_delete].find(c.note), std::string::npos) << status[after_delete];
    EXPECT_EQ(log_now(), loaded) << c.line;
    EXPECT_EQ(g_block.state, kFixed) << "the undo brings the block back";
  }
}

TEST_F(EditorUndo, CtrlYIsRefusedOnTheOnlyLineAndAnswerNoKeepsTheLine) {
  add(line_of("001", "1200", "UA1A", "599001", "000001"));
  watch();
  kb.keys({con::kCtrlY});
  end_run();
  EXPECT_EQ(g_log.count, 1);
  EXPECT_NE(seen[1].status.find("The only line of a log cannot be deleted"), std::string::npos);

  LogFixture::TearDown();
  LogFixture::SetUp();
  loaded_log();
  const std::vector<std::string> loaded = log_now();
  con::HeadlessDriver d;
  d.keys({con::kCtrlY, ch('n'), con::kCtrlY, con::kEnter, con::kF10});
  con::run_headless([] { edit(); });
  EXPECT_EQ(log_now(), loaded);
  EXPECT_EQ(g_log.unsaved, 0);
}

// The line the cursor leaves is checked as logbook-report check checks it: its first finding is the
// status line's note, in the words the line check gives it, until the next key.
TEST_F(EditorUndo, TheLineLeftGetsTheLineChecksFirstFinding) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<u16> keys;  // from the last line; the last key leaves the line checked
    int checked;            // 0-based
    logfile::LineFault fault;
    const char* note;
  } cases[] = {
      {"time out of range",
       {line_of("001", "1200", "UA1A", "599001", "000001"),
        line_of("002", "1201", "UA1B", "599002", "001002")},
       {con::kLeft, con::kLeft, con::kLeft, ch('2'), ch('5'), ch('7'), ch('5'), con::kUp},
       1,
       logfile::LineFault::time_invalid,
       "Line 002: Time 2575 is not HHMM"},
      {"stale Sent",
       {line_of("001", "1200", "UA1A", "599001", "000001"),
        line_of("002", "1201", "UA1B", "599002", "001003")},
       {con::kEnter},
       1,
       logfile::LineFault::relay_broken,
       "Line 002: Sent should be 001002 (Shift+F6 renumbers)"},
      {"time earlier",
       {line_of("001", "1200", "UA1A", "599001", "000001"),
        line_of("002", "1159", "UA1B", "599002", "001002"),
        line_of("003", "1201", "UA1C", "599003", "002003")},
       {con::kUp, con::kUp},
       1,
       logfile::LineFault::time_earlier,
       "Line 002: time earlier than line 001"},
      {"Call of other characters",
       {line_of("001", "1200", "U-1A", "599001", "000001"),
        line_of("002", "1201", "UA1B", "599002", "001002")},
       {con::kUp, con::kDown},
       0,
       logfile::LineFault::call_not_plain,
       "Line 001: Call \"U-1A\" is not letters and digits"},
      {"Tab past Sent",
       {line_of("001", "1200", "UA1A", "599001", "000001"),
        line_of("002", "1201", "UA1B", "599002", "009002")},
       {con::kTab, con::kTab, con::kTab, con::kTab},
       1,
       logfile::LineFault::relay_broken,
       "Line 002: Sent should be 001002 (Shift+F6 renumbers)"},
  };
  for (const Case& c : cases) {
    LogFixture::TearDown();
    LogFixture::SetUp();
    for (const std::string& l : c.lines) add(l);
    con::HeadlessDriver d;
    std::vector<std::string> status;
    d.on_read = [&](int) { status.push_back(row4()); };
    for (u16 k : c.keys) d.key(k);
    d.keys({con::kLeft, con::kF10});
    con::run_headless([] { edit(); });
    ASSERT_EQ(status.size(), c.keys.size() + 2) << c.name;
    const std::string& shown = status[c.keys.size()];
    const std::size_t n = std::string(c.note).size();
    EXPECT_EQ(shown.substr(n > 40 ? 1 : 15, n), c.note)
        << c.name << ": " << shown;  // a long one from column 3
    EXPECT_EQ(status.back().find("Line 0"), std::string::npos) << c.name << ": gone with the next key";
    // The same finding as the line check gives for that line.
    logfile::Line line, before;
    std::memcpy(line.text.data(), g_log.lines[c.checked]->s, 27);
    if (c.checked > 0) std::memcpy(before.text.data(), g_log.lines[c.checked - 1]->s, 27);
    auto found =
        logfile::check_line(static_cast<std::size_t>(c.checked), line, c.checked > 0 ? &before : nullptr);
    ASSERT_FALSE(found.empty()) << c.name;
    EXPECT_EQ(found[0].fault, c.fault) << c.name << ": " << found[0].message;
  }
}

// Ctrl+Z while a block is being marked puts the cursor back where the change was keyed, there the sixth
// character of Received; Left then takes the marking into Call, whose cursor may stand on its fourth
// character at most. At no key may the cursor stand past the end of its column.
TEST_F(EditorUndo, UndoWhileMarkingKeepsTheCursorInsideItsColumn) {
  loaded_log();
  record();
  const u16 r = con::kRight, l = con::kLeft;
  // To Received's last character, a digit there; back to Call's last character, marking, Ctrl+Z, Left.
  run({r, r, r, r, r, r, r,        r,           r, r,         '7',      l,
       l, l, l, l, l, l, con::kF4, con::kCtrlZ, l, con::kEsc, con::kF10});
  ASSERT_GT(snaps.size(), 20u);
  for (std::size_t i = 0; i < snaps.size(); ++i) {
    SCOPED_TRACE("before key " + std::to_string(i));
    ASSERT_GE(snaps[i].field, 1);
    ASSERT_LE(snaps[i].field, 4);
    EXPECT_LE(snaps[i].cur, wid[snaps[i].field]);
  }
  EXPECT_EQ(snaps[21].field, 2);  // Left did take the marking into Call
}

}  // namespace
