// The entry header in the Заявка pull-down: switching logs by the call sign, the save offers that guard an
// unsaved log, and the entry check made before the log editor opens.
#include <gtest/gtest.h>

#include "console/alloc.h"
#include "logbook/file_io.h"
#include "logbook/log.h"
#include "logbook/open_check.h"
#include "tests/headless/app_support.h"

namespace {

using namespace app_test;
using con::kDown, con::kEnter, con::kEsc, con::kRight, con::kUp;

const std::string kRk3aCall = cp("Позывной      - RK3A ");
const std::string kUa1aCall = cp("Позывной      - UA1A ");

std::vector<con::u16> typed(std::string_view text) {
  std::vector<con::u16> k;
  for (char ch : text) k.push_back(con::key_for_char(static_cast<unsigned char>(ch)));
  return k;
}

// A record as the form leaves it when every value was ended with Enter: padded with blanks to the field,
// and behind the terminator the tail of an earlier, longer value.
void keyed_by_the_form(logbook::member_rec& m) {
  auto pad = [](char* f, std::size_t size, std::size_t width) {
    std::size_t n = strnlen(f, size);
    if (n < width) std::memset(f + n, ' ', width - n);
    f[width] = '\0';
    std::memset(f + width + 1, 'z', size - width - 1);
  };
  pad(m.full_name, sizeof m.full_name, 53);
  pad(m.birth_date, sizeof m.birth_date, 8);
  pad(m.qth, sizeof m.qth, 20);
  pad(m.rank, sizeof m.rank, 8);
  pad(m.callsign, sizeof m.callsign, 9);
}

class AppEntry : public ::testing::Test {
 protected:
  TempDir dir;
  con::HeadlessDriver kb;
  Shots shots;
  LogFile file;
  void SetUp() override { shots.attach(kb); }
  void TearDown() override { logbook::fail_writes_after(-1); }

  // Enter, a call sign, Enter: from the Файл pull-down Enter is "Open - F3", which leads to the call sign
  // field; in the Заявка pull-down on its first entry it opens the field itself.
  static void key_call(con::HeadlessDriver& d, std::string_view value) {
    d.key(kEnter);
    d.text(value);
    d.key(kEnter);
  }
  // Writes RK3A.log with an entry the editor refuses (position 0), so that after loading it and the box
  // that says so the menus come back to the Заявка pull-down on its call sign entry.
  void load(con::HeadlessDriver& d) {
    file.position = cp("Номер позиции   - 0 ");
    file.write("RK3A.log");
    key_call(d, "rk3a");
    d.key(kEsc);  // " Position number 1-35 "
  }
  // ... and then a new position number, which leaves the log unsaved.
  void load_and_change(con::HeadlessDriver& d) {
    load(d);
    d.keys({kDown, kEnter});
    d.text("7");
    d.keys({kEnter, kUp});
  }
  int shots_showing(int x, int y, std::string_view utf8) const {
    int n = 0;
    for (const con::Screen& s : shots.at) n += text_at(s, x, y, utf8, 0x1F) ? 1 : 0;
    return n;
  }
};

TEST_F(AppEntry, EntryCheckAtItsLimits) {
  run_program();  // the run's records and entry strings
  struct Case {
    const char* name;
    const char* birth;
    const char* place;   // the position value, from index 18
    const char* points;  // the claimed points value, from index 17
    int want;
  } cases[] = {
      {"Abcde", "12.05.80", "1 ", "  1", 1},      {"Abcd", "12.05.80", "1 ", "  1", 0},
      {"Abcde", "12/05/80", "1 ", "  1", 0},      {"Abcde", "12.05/80", "1 ", "  1", 0},
      {"Abcde", "1.5.1980", "1 ", "  1", 0},      {"Abcde", "12.05.1980", "35", "400", 1},
      {"Abcde", "12.05.80", "0 ", "400", 0},      {"Abcde", "12.05.80", "36", "400", 0},
      {"Abcde", "12.05.80", "35", "401", 0},      {"Abcde", "12.05.80", "35", "  0", 0},
      {"Abcde", "12.05.80", " 7", "40A", 1},  // digits up to the first other character
      {"Abcde", "12.05.80", "-7", "120", 0},      {"Abcde", "12.05.80", "7 ", "A0 ", 0},
      {"Abcde", "12.05.80", "65537", "65936", 1},  // taken as 16-bit numbers: 1 and 400
  };
  for (const Case& c : cases) {
    *logbook::g_team.members[0] = member(c.name, c.birth);
    std::strcpy(logbook::g_entry.position + logbook::kPositionValue, c.place);
    std::strcpy(logbook::g_entry.points + logbook::kRezultValue, c.points);
    // The call sign is still NONE: kCallSign says that the four conditions hold.
    EXPECT_EQ(logbook::missing_entry() == logbook::Missing::kCallSign, c.want == 1)
        << c.name << " " << c.birth << " " << c.place << " " << c.points;
  }
  // The entry as a run starts: position 0, points 0.
  con::HeadlessDriver fresh;
  run_program();
  *logbook::g_team.members[0] = member("Abcde", "12.05.80");
  EXPECT_EQ(logbook::missing_entry(), logbook::Missing::kPosition);
}

TEST_F(AppEntry, CallSignWithAFileLoadsItAndGoesOnToTheEditor) {
  file.write("RK3A.log");
  key_call(kb, "rk3a");
  run_program();
  EXPECT_EQ(logbook::g_log.count, 2);
  ASSERT_NE(logbook::g_log.lines[1], nullptr);
  EXPECT_STREQ(logbook::g_log.lines[1]->s, "002 1201 UA3B 599002 599002");
  EXPECT_EQ(logbook::g_log.unsaved, 0);
  EXPECT_EQ(std::string(logbook::g_entry.call), kRk3aCall);
  EXPECT_EQ(std::string(logbook::g_entry.points), file.points);
  EXPECT_EQ(std::string(logbook::g_entry.position), file.position);
  EXPECT_EQ(std::memcmp(logbook::g_team.members[0], &file.q[0], sizeof file.q[0]), 0);
  // No key after the call sign's Enter: the next one is read by the open log editor.
  ASSERT_EQ(shots.at.size(), 7u);
  EXPECT_TRUE(text_at(shots.at[6], 19, 6, "   NN   Time    Call    Received    Sent   ", 0x1E));
  EXPECT_TRUE(text_at(shots.at[6], 38, 3, "RK3A ", 0x1E));
}

TEST_F(AppEntry, CallSignWithoutAFileLeavesThePulldownOpen) {
  key_call(kb, "ua1a");
  run_program();
  EXPECT_EQ(logbook::g_log.count, 0);
  EXPECT_EQ(std::string(logbook::g_entry.call), kUa1aCall);
  EXPECT_TRUE(shows(shots.at.back(), menus(3, kEntry, 1, kUa1aCall)));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(AppEntry, LongerCallSignFromAFileChangedInItsFirstFourIsANewCallSign) {
  // The edited value AAAAA stands inside the old XAAAAA, yet the call sign changed from XAAA to AAAA.
  file.call = cp("Позывной      - XAAAAA");
  file.position = cp("Номер позиции   - 0 ");
  file.write("XAAA.log");
  key_call(kb, "xaaa");
  kb.key(kEsc);  // the box: the position number is missing
  key_call(kb, "aaaa");
  run_program();
  EXPECT_EQ(std::string(logbook::g_entry.call), cp("Позывной      - AAAAA"));
  EXPECT_EQ(logbook::g_log.count, 0);  // the XAAA log is dropped; AAAA has none
}

TEST_F(AppEntry, NewCallSignOffersToSaveTheUnsavedLog) {
  const std::string old_bytes = [&] {
    file.position = cp("Номер позиции   - 0 ");
    return file.bytes();
  }();
  LogFile changed = file;
  changed.position = cp("Номер позиции   - 7 ");
  std::string want_saved = changed.bytes();
  want_saved.resize(want_saved.size() - 2 * 29);  // the lines are compared apart: they are scrambled

  for (const char* answer : {"y", "n"}) {
    con::HeadlessDriver driver;
    Shots seen;
    seen.attach(driver);
    load_and_change(driver);
    // Esc in the call sign field, and Enter on the same call sign: no question, nothing changes.
    driver.keys({kEnter, kEsc, kEnter, kEnter});
    key_call(driver, "ua1a");
    driver.text(answer);
    run_program();

    int asked = 0;
    for (const con::Screen& s : seen.at)
      asked += text_at(s, 25, 8, " Current log is not saved . Save ? ", 0x1F) ? 1 : 0;
    EXPECT_EQ(asked, 1) << answer;
    EXPECT_EQ(logbook::g_log.count, 0) << answer;
    EXPECT_EQ(logbook::g_log.unsaved, 0) << answer;
    EXPECT_EQ(std::string(logbook::g_entry.call), kUa1aCall) << answer;
    std::string now = read_file("RK3A.log");
    if (*answer == 'y') {
      EXPECT_EQ(now.substr(0, want_saved.size()), want_saved);  // the old call sign string in it
      EXPECT_EQ(now.size(), old_bytes.size());
    } else {
      EXPECT_EQ(now, old_bytes);
    }
    EXPECT_FALSE(std::filesystem::exists("UA1A.log")) << answer;
    file.write("RK3A.log");
  }
}

// Esc at " Current log is not saved . Save ? " takes the new call sign back: nothing saved, nothing dropped,
// the old call sign in the pull-down where the question came from.
TEST_F(AppEntry, EscAtTheCallSignQuestionKeepsTheOldCallSignAndLog) {
  load_and_change(kb);
  key_call(kb, "ua1a");
  kb.key(kEsc);
  run_program();
  EXPECT_EQ(shots_showing(25, 8, " Current log is not saved . Save ? "), 1);
  EXPECT_EQ(std::string(logbook::g_entry.call), kRk3aCall);
  ASSERT_EQ(logbook::g_log.count, 2);
  EXPECT_STREQ(logbook::g_log.lines[1]->s, file.lines[1].c_str());
  EXPECT_EQ(logbook::g_log.unsaved, 1);
  EXPECT_EQ(std::string(logbook::g_entry.position), cp("Номер позиции   - 7 "));
  EXPECT_EQ(read_file("RK3A.log"), file.bytes());
  EXPECT_FALSE(std::filesystem::exists("UA1A.log"));
  EXPECT_TRUE(
      shows(shots.at.back(), menus(3, kEntry, 1, kRk3aCall, cp("Номер позиции   - 7 "), file.points)));
}

// Esc at " Log is not saved. Save it now ? " goes back to Выход with the log as it was; the question comes
// again with the next Enter there, and no then ends the program without a save.
TEST_F(AppEntry, EscAtTheExitQuestionGoesBackToTheBar) {
  load_and_change(kb);
  kb.keys({kRight, kRight, kRight, kEnter, kEsc});
  run_program();
  EXPECT_EQ(shots_showing(26, 6, " Log is not saved. Save it now ? "), 1);
  EXPECT_EQ(logbook::g_log.count, 2);
  EXPECT_EQ(logbook::g_log.unsaved, 1);
  EXPECT_EQ(read_file("RK3A.log"), file.bytes());
  EXPECT_TRUE(shows(shots.at.back(), menus(5, kNone)));

  con::HeadlessDriver again;
  Shots seen;
  seen.attach(again);
  load_and_change(again);
  again.keys({kRight, kRight, kRight, kEnter, kEsc, kEnter, kEnter, con::key_for_char('n')});
  con::RunEnd end = run_program();
  EXPECT_EQ(end.kind, con::RunEnd::kExited);
  EXPECT_EQ(end.status, 0);
  int asked = 0;
  for (const con::Screen& s : seen.at) asked += text_at(s, 26, 6, " Log is not saved. Save it now ? ", 0x1F);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(read_file("RK3A.log"), file.bytes());
}

TEST_F(AppEntry, FailedSaveOnACallSignChangeKeepsTheOldCallAndLog) {
  load_and_change(kb);
  key_call(kb, "ua1a");
  kb.text("y");
  kb.text("x");  // goes past the error box
  logbook::fail_writes_after(0);
  run_program();
  EXPECT_EQ(shots_showing(26, 2, " file creation error!!"), 1);
  EXPECT_EQ(std::string(logbook::g_entry.call), kRk3aCall);
  EXPECT_EQ(logbook::g_log.unsaved, 1);
  ASSERT_EQ(logbook::g_log.count, 2);
  EXPECT_STREQ(logbook::g_log.lines[0]->s, file.lines[0].c_str());
  EXPECT_EQ(read_file("RK3A.log"), file.bytes());
  // The pull-down stays open on the old call sign.
  EXPECT_TRUE(text_at(shots.at.back(), 34, 3, "Позывной      - RK3A ", 0x3F));
}

TEST_F(AppEntry, FailedSaveOnExitKeepsTheProgramRunning) {
  load_and_change(kb);
  // Right out of the pull-down; Отчет takes one key, then Выход.
  kb.keys({kRight, kRight, kRight, kEnter});
  kb.text("y");
  kb.text("x");
  kb.keys({kEnter, kEnter});
  kb.text("y");
  logbook::fail_writes_after(0);
  int asked = 0;
  kb.on_read = [&](int) {
    shots.at.push_back(con::screen());
    if (text_at(con::screen(), 26, 6, " Log is not saved. Save it now ? ", 0x1F) && ++asked == 2)
      logbook::fail_writes_after(-1);  // the second try finds the disk writable again
  };
  con::RunEnd end = run_program({"ABCDEFGH"});
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(shots_showing(26, 2, " file creation error!!"), 1);
  EXPECT_EQ(end.kind, con::RunEnd::kExited);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(kb.pending(), 0u);

  // The file holds the log with its new position number, the lines scrambled with the given key.
  LogFile want = file;
  want.position = cp("Номер позиции   - 7 ");
  for (std::string& line : want.lines)
    for (int k = 0; k < 8; ++k) line[k] = static_cast<char>(line[k] ^ "ABCDEFGH"[k]);
  EXPECT_EQ(read_file("RK3A.log"), want.bytes());
}

TEST_F(AppEntry, ExitAsksOnlyWhenTheLogHoldsUnsavedChanges) {
  struct Case {
    bool change;
    std::vector<con::u16> keys;  // from the Заявка pull-down to the end
    int asked;
  } cases[] = {
      {false, {kRight, kRight, kRight, kEnter}, 0},
      {true, {kRight, kRight, kRight, kEnter, con::key_for_char('n')}, 1},
  };
  for (const Case& c : cases) {
    con::HeadlessDriver driver;
    Shots seen;
    seen.attach(driver);
    load(driver);
    if (c.change) driver.keys({kDown, kEnter, con::key_for_char('7'), kEnter});
    for (con::u16 k : c.keys) driver.key(k);
    con::RunEnd end = run_program();
    EXPECT_EQ(end.kind, con::RunEnd::kExited) << c.change;
    EXPECT_EQ(driver.pending(), 0u) << c.change;
    int asked = 0;
    for (const con::Screen& s : seen.at)
      asked += text_at(s, 26, 6, " Log is not saved. Save it now ? ", 0x1F) ? 1 : 0;
    EXPECT_EQ(asked, c.asked) << c.change;
    EXPECT_EQ(read_file("RK3A.log"), file.bytes()) << c.change;
  }
}

TEST_F(AppEntry, ChangesTheFileWouldStoreMarkTheLogUnsaved) {
  struct Case {
    const char* what;
    std::vector<con::u16> keys;  // from the Заявка pull-down, on its call sign entry
    int saved;
  } cases[] = {
      {"position number", {kDown, kEnter, con::key_for_char('7'), kEnter}, 1},
      {"claimed points", {kUp, kEnter, con::key_for_char('5'), kEnter}, 1},
      {"position left with Esc", {kDown, kEnter, con::key_for_char('7'), kEsc}, 0},
      {"member 1, unchanged", {con::kLeft, kEnter, kEsc, kEsc, kEsc, kEsc, kEsc}, 0},
      {"member 3's location",
       {con::kLeft, kUp, kEnter, kEsc, kEsc, con::key_for_char('Q'), kEnter, kEsc, kEsc},
       1},
  };
  for (const Case& c : cases) {
    con::HeadlessDriver driver;
    load(driver);
    for (con::u16 k : c.keys) driver.key(k);
    run_program();
    EXPECT_EQ(logbook::g_log.count, 2) << c.what;
    EXPECT_EQ(logbook::g_log.unsaved, c.saved) << c.what;
  }
  // Without a log nothing is marked.
  con::HeadlessDriver driver;
  driver.keys({kEnter, kEsc, kDown, kEnter, con::key_for_char('7'), kEnter});
  run_program();
  EXPECT_EQ(logbook::g_log.count, 0);
  EXPECT_EQ(logbook::g_log.unsaved, 0);
}

// RK3A.log as the program and an older version of the file leave it: member records keyed with Enter, a
// record without a single terminator, and a position number without its trailing blank (refused by the
// entry check, so that the menus come back to the Заявка pull-down after loading).
LogFile looked_through_file() {
  LogFile f;
  f.q[0] = member("Иванов Иван Иванович", "12.05.80", "Москва", "КМС", "RA3ABC");
  keyed_by_the_form(f.q[0]);
  keyed_by_the_form(f.q[1]);
  std::memset(&f.q[2], 'x', sizeof f.q[2]);
  f.position = cp("Номер позиции   - 0");
  return f;
}

TEST_F(AppEntry, LookingThroughTheFormAndTheValuesChangesNothing) {
  file = looked_through_file();
  const std::vector<con::u16> esc5 = {kEsc, kEsc, kEsc, kEsc, kEsc},
                              enter5 = {kEnter, kEnter, kEnter, kEnter, kEnter};
  auto form = [](std::vector<con::u16> to_member, const std::vector<con::u16>& keys) {
    to_member.insert(to_member.end(), keys.begin(), keys.end());
    return to_member;
  };
  struct Case {
    const char* what;
    std::vector<con::u16> keys;  // from the Заявка pull-down, on its call sign entry
  } const cases[] = {
      {"member 1, Esc on every field", form({con::kLeft, kEnter}, esc5)},
      {"member 1, Enter on every field", form({con::kLeft, kEnter}, enter5)},
      {"member 2, Enter on every field", form({con::kLeft, kDown, kEnter}, enter5)},
      {"member 3 without terminators, Esc on every field", form({con::kLeft, kUp, kEnter}, esc5)},
      {"member 1's birth date typed again", form({con::kLeft, kEnter, kEsc},
                                                 [] {
                                                   auto k = typed("12.05.80");
                                                   k.insert(k.end(), {kEnter, kEsc, kEsc, kEsc});
                                                   return k;
                                                 }())},
      {"position number, Enter", {kDown, kEnter, kEnter}},
      {"position number typed again", {kDown, kEnter, con::key_for_char('0'), kEnter}},
      {"claimed points, Enter", {kUp, kEnter, kEnter}},
      {"claimed points typed again",
       {kUp, kEnter, con::key_for_char('1'), con::key_for_char('2'), con::key_for_char('0'), kEnter}},
  };
  for (const Case& c : cases) {
    con::HeadlessDriver driver;
    file.write("RK3A.log");
    key_call(driver, "rk3a");
    driver.key(kEsc);  // the box: the editor lacks the position number
    for (con::u16 k : c.keys) driver.key(k);
    run_program();
    EXPECT_EQ(driver.pending(), 0u) << c.what;
    ASSERT_EQ(logbook::g_log.count, 2) << c.what;
    EXPECT_EQ(logbook::g_log.unsaved, 0) << c.what;
    const logbook::member_rec* now[3] = {logbook::g_team.members[0], logbook::g_team.members[1],
                                         logbook::g_team.members[2]};
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(std::memcmp(now[k], &file.q[k], sizeof file.q[k]), 0) << c.what << ": member " << k + 1;
    EXPECT_EQ(std::string(logbook::g_entry.position), file.position) << c.what;
    EXPECT_EQ(std::string(logbook::g_entry.points), file.points) << c.what;
  }
}

TEST_F(AppEntry, LookedThroughThenOneDigitKeyedTheSavedFileDiffersOnlyInThatDigit) {
  file = looked_through_file();
  for (std::string& line : file.lines)  // scrambled, as a save writes them
    for (int k = 0; k < 8; ++k) line[k] = static_cast<char>(line[k] ^ "ABCDEFGH"[k]);
  file.write("RK3A.log");
  const std::string old_bytes = file.bytes();
  key_call(kb, "rk3a");
  kb.key(kEsc);                                             // the box: the editor lacks the position number
  kb.keys({kDown, kEnter, kEnter, kDown, kEnter, kEnter});  // the position number and the points, Enter
  kb.keys({con::kLeft, kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});  // member 1, Enter on each field
  kb.keys({kDown, kEnter, kEsc, kEsc, kEsc, kEsc, kEsc});                 // member 2, Esc on each field
  kb.keys({kDown, kEnter, kEsc, kEsc, kEsc, kEsc, kEsc});                 // member 3, Esc on each field
  // The claimed points 120 become 130: Left keeps the old value, the 3 is typed over the 2.
  kb.keys({kRight, kEnter, con::kLeft, con::key_for_char('3'), kEnter});
  kb.keys({con::kLeft, con::kLeft, kDown, kEnter});  // Файл, "Save - F2"
  run_program({"ABCDEFGH"});
  EXPECT_EQ(kb.pending(), 0u);
  EXPECT_EQ(logbook::g_log.unsaved, 0);
  const std::string now = read_file("RK3A.log");
  ASSERT_EQ(now.size(), old_bytes.size());
  std::vector<std::size_t> differ;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i] != old_bytes[i]) differ.push_back(i);
  const std::size_t digit = 3 * sizeof(logbook::member_rec) + file.call.size() + 2 + file.points.size() - 2;
  ASSERT_EQ(differ, std::vector<std::size_t>{digit});
  EXPECT_EQ(now[digit], '3');
}

TEST_F(AppEntry, PositionAndPointsTakeDigitsOnly) {
  struct Case {
    const char* what;
    con::u16 to_entry;  // from the call sign entry
    const char* keys;
    const char* value;
  } const cases[] = {
      {"position number", kDown, "7x", "7 "},
      {"claimed points", kUp, "1af2", "12 "},  // never read as hexadecimal
  };
  for (const Case& c : cases) {
    con::HeadlessDriver driver;
    driver.keys({kRight, kRight, c.to_entry, kEnter});
    for (con::u16 k : typed(c.keys)) driver.key(k);
    driver.key(kEnter);
    run_program();
    EXPECT_EQ(driver.pending(), 0u) << c.what;
    const char* value = c.to_entry == kDown ? logbook::g_entry.position + logbook::kPositionValue
                                            : logbook::g_entry.points + logbook::kRezultValue;
    EXPECT_STREQ(value, c.value) << c.what;
  }
}

TEST_F(AppEntry, NoMemoryForANewLogShowsTheBoxKeepsWhatWasKeyedAndGoesOn) {
  kb.keys({kRight, kEnter});  // member 1
  kb.text("Иванов Иван");
  kb.key(kEnter);
  kb.text("12.05.80");
  kb.keys({kEnter, kEsc, kEsc, kEsc, kRight});
  key_call(kb, "ua1a");
  kb.keys({kDown, kEnter, con::key_for_char('7'), kEnter, kDown, kEnter});
  kb.text("120");
  kb.keys({kEnter, kRight, kEnter});  // Отчет: no file, so a new log is offered
  kb.text("y");                       // ... and finds no memory
  kb.text("x");                       // past the box
  kb.keys({kRight, kEnter});          // Отчет again, with memory
  kb.text("y");
  int asked = 0;
  bool box_next = false, box_seen = false;
  kb.on_read = [&](int) {
    con::fail_allocations_after(-1);
    if (box_next) {  // the key that closes the box
      box_next = false;
      box_seen = text_at(con::screen(), 32, 13, "OUT OF MEMORY!!!", 0x1F);
      EXPECT_EQ(logbook::g_log.count, 0);
      EXPECT_EQ(std::string(logbook::g_team.members[0]->full_name), cp("Иванов Иван") + std::string(42, ' '));
      EXPECT_STREQ(logbook::g_entry.position + logbook::kPositionValue, "7 ");
      EXPECT_STREQ(logbook::g_entry.points + logbook::kRezultValue, "120");
    }
    if (text_at(con::screen(), 29, 6, " Create a new file ? ", 0x1F) && ++asked == 1) {
      con::fail_allocations_after(0);  // the yes finds no memory for the first line
      box_next = true;
    }
  };
  con::RunEnd end = run_program();
  con::fail_allocations_after(-1);
  EXPECT_EQ(end.kind, con::RunEnd::kScriptEnded);
  EXPECT_EQ(kb.pending(), 0u);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(box_seen);
  EXPECT_EQ(logbook::g_log.count, 1);  // the second try made the log
}

}  // namespace
