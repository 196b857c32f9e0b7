// The participant form, opened from the Команда pull-down and driven field by field.
#include <gtest/gtest.h>

#include "console/alloc.h"
#include "tests/headless/app_support.h"

namespace {

using namespace app_test;
using con::kEnter, con::kEsc, con::kRight, con::kDown;

std::string padded(std::string_view utf8, std::size_t n) {
  std::string v = cp(utf8);
  v.resize(n, ' ');
  return v;
}

class AppTeam : public ::testing::Test {
 protected:
  TempDir dir;
  con::HeadlessDriver kb;
  Shots shots;
  void SetUp() override { shots.attach(kb); }
};

TEST_F(AppTeam, FormLayout) {
  kb.keys({kRight, kEnter});
  run_program();
  ASSERT_EQ(shots.at.size(), 3u);
  const con::Screen& s = shots.at[2];  // the name field waits for its first key
  EXPECT_EQ(s.at(3, 8), (con::Cell{201, 0x1E}));
  EXPECT_EQ(s.at(77, 8), (con::Cell{187, 0x1E}));
  EXPECT_EQ(s.at(3, 18), (con::Cell{200, 0x1E}));
  EXPECT_EQ(s.at(77, 18), (con::Cell{188, 0x1E}));
  EXPECT_EQ(s.at(3, 12), (con::Cell{186, 0x1E}));
  EXPECT_TRUE(text_at(s, 29, 8, " Данные об участнике ", 0x1F));
  EXPECT_TRUE(text_at(s, 8, 10, " Ф И О :", 0x1F));
  EXPECT_TRUE(text_at(s, 8, 12, " Дата рождения :               ", 0x1F));
  EXPECT_TRUE(text_at(s, 8, 14, " QTH :  ", 0x1F));
  EXPECT_TRUE(text_at(s, 8, 16, " Спортивный разряд :", 0x1F));
  EXPECT_TRUE(text_at(s, 45, 16, " Позывной :", 0x1F));
  EXPECT_EQ(s.at(76, 17), (con::Cell{' ', 0x1F}));
  // The shadow darkens what lies under it; the cells beyond it keep their colours.
  for (auto [x, y] : {std::pair{4, 19}, {78, 19}, {78, 9}})
    EXPECT_EQ(s.at(x, y), (con::Cell{176, 0x07})) << x;
  EXPECT_EQ(s.at(3, 19), (con::Cell{176, 0x17}));
  EXPECT_EQ(s.at(79, 9), (con::Cell{176, 0x17}));
  // The empty name is edited where it is shown, yellow on blue.
  EXPECT_TRUE(text_at(s, 17, 10, std::string(53, ' '), 0x1E));
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(s.cur_x, 17);
  EXPECT_EQ(s.cur_y, 10);
}

// The form says whose data it shows, under itself on row 19 in the status line's colours; every other cell
// of the row is the shadow or the background it was.
TEST_F(AppTeam, TheFormNamesItsMemberUnderIt) {
  for (int member = 1; member <= 3; ++member) {
    con::HeadlessDriver driver;
    Shots seen;
    seen.attach(driver);
    driver.key(kRight);
    for (int i = 1; i < member; ++i) driver.key(kDown);
    driver.key(kEnter);
    run_program();
    const con::Screen& s = seen.at.back();  // the name field waits for its first key
    const std::string title = " Участник " + std::to_string(member) + " ";
    EXPECT_TRUE(text_at(s, 34, 19, title, 0x1E)) << member;
    for (int x = 1; x <= 80; ++x) {
      if (x >= 34 && x < 34 + 12) continue;
      const bool shadow = x >= 4 && x <= 78;
      EXPECT_EQ(s.at(x, 19), (con::Cell{176, static_cast<con::u8>(shadow ? 0x07 : 0x17)}))
          << member << " " << x;
    }
  }
}

TEST_F(AppTeam, KeyedValuesAreStoredPaddedShownAndTheScreenComesBack) {
  kb.keys({kRight, kEnter});
  kb.text("Иванов Иван");
  kb.key(kEnter);
  kb.text("12.05.80");
  kb.key(kEnter);
  kb.text("Москва");
  kb.key(kEnter);
  kb.text("КМС");
  kb.key(kEnter);
  kb.text("ra3abc");
  kb.key(kEnter);
  run_program();
  const logbook::member_rec& q = *logbook::g_team.members[0];
  EXPECT_EQ(std::string(q.full_name), padded("Иванов Иван", 53));
  EXPECT_EQ(std::string(q.birth_date), "12.05.80");
  EXPECT_EQ(std::string(q.qth), padded("Москва", 20));
  EXPECT_EQ(std::string(q.rank), padded("КМС", 8));
  EXPECT_EQ(std::string(q.callsign), padded("ra3abc", 9));  // every character taken as typed
  EXPECT_EQ(logbook::g_team.members[1]->full_name[0], '\0');

  // While the last field is edited the earlier values stand in white on blue.
  const con::Screen& last = shots.at[shots.at.size() - 2];
  EXPECT_TRUE(text_at(last, 17, 10, "Иванов Иван ", 0x1F));
  EXPECT_TRUE(text_at(last, 25, 12, "12.05.80", 0x1F));
  EXPECT_TRUE(text_at(last, 29, 16, "КМС     ", 0x1F));
  // After the form the Команда pull-down is open as before.
  EXPECT_TRUE(shows(con::screen(), menus(2, kTeam, 1)));
  EXPECT_FALSE(con::screen().cursor_visible());
}

TEST_F(AppTeam, AFieldLeftWithoutANewTextKeepsItsBytes) {
  run_program();  // the run's records and screen
  // As the form and a log file leave a record: a value padded with blanks, the tail of an earlier value
  // behind a terminator, a value without trailing blanks, an empty field.
  logbook::member_rec old{};
  std::memset(&old, 'z', sizeof old);
  std::memcpy(old.full_name, padded("Ab", 53).c_str(), 54);
  std::memcpy(old.birth_date, "12.05.80", 9);
  std::memcpy(old.qth, "Q", 2);
  std::memset(old.rank, 0, sizeof old.rank);
  std::memcpy(old.callsign, "UA1A     ", 10);
  using K = std::vector<con::u16>;
  auto typed = [](std::string_view t) {
    K k;
    for (char ch : t) k.push_back(con::key_for_char(static_cast<unsigned char>(ch)));
    k.push_back(kEnter);
    return k;
  };
  auto cat = [](std::initializer_list<K> parts) {
    K all;
    for (const K& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* what;
    K keys;
  } const cases[] = {
      {"Esc on every field", {kEsc, kEsc, kEsc, kEsc, kEsc}},
      {"Enter on every field", {kEnter, kEnter, kEnter, kEnter, kEnter}},
      {"Up and Down", {con::kUp, kDown, con::kUp, kDown, con::kUp}},
      {"every text typed again", cat({typed("Ab"), typed("12.05.80"), typed("Q"), typed(""), typed("UA1A")})},
      {"Right, then Enter", {kRight, kEnter, kRight, kEnter, kRight, kEnter, kRight, kEnter, kRight, kEnter}},
  };
  for (const Case& c : cases) {
    *logbook::g_team.members[0] = old;
    con::HeadlessDriver driver;
    for (con::u16 k : c.keys) driver.key(k);
    con::RunEnd end = con::run_headless([] { EXPECT_EQ(logbook::teamed(logbook::g_team.members[0]), 1); });
    EXPECT_EQ(end.kind, con::RunEnd::kReturned) << c.what;
    EXPECT_EQ(driver.pending(), 0u) << c.what;
    EXPECT_EQ(std::memcmp(logbook::g_team.members[0], &old, sizeof old), 0) << c.what;
  }
  // A new text in one field is stored there, padded; every other byte of the record stays.
  *logbook::g_team.members[0] = old;
  con::HeadlessDriver driver;
  for (con::u16 k : cat({{kRight}, typed("c"), {kEsc, kEsc, kEsc, kEsc}})) driver.key(k);
  con::run_headless([] { logbook::teamed(logbook::g_team.members[0]); });
  logbook::member_rec want = old;
  std::memcpy(want.full_name, padded("Abc", 53).c_str(), 54);
  EXPECT_EQ(std::memcmp(logbook::g_team.members[0], &want, sizeof want), 0);
}

TEST_F(AppTeam, OldValueIsReplacedByTypingOrKeptWithRightFirst) {
  kb.keys({kRight, kEnter});
  kb.text("Ab");
  kb.key(kEnter);
  kb.text("12.05.80");
  kb.keys({kEnter, kEsc, kEsc, kEsc});
  // Again: the name is continued after Right, the date is typed over.
  kb.keys({kEnter, kRight});
  kb.text("c");
  kb.key(kEnter);
  kb.text("1");
  kb.keys({kEnter, kEsc, kEsc, kEsc});
  run_program();
  EXPECT_EQ(std::string(logbook::g_team.members[0]->full_name), padded("Abc", 53));
  EXPECT_EQ(std::string(logbook::g_team.members[0]->birth_date), padded("1", 8));
}

TEST_F(AppTeam, RecordWithoutTerminatorsStaysInsideItsFieldsAndTheForm) {
  run_program();  // the run's records and screen, then the form on a record with no terminator at all
  ASSERT_NE(logbook::g_team.members[0], nullptr);
  const std::string all_x(sizeof(logbook::member_rec), 'x');
  auto record = [] {
    return std::string(reinterpret_cast<const char*>(logbook::g_team.members[0]),
                       sizeof *logbook::g_team.members[0]);
  };

  // Looked through with Esc: shown inside the form, and not a byte changes.
  std::memset(logbook::g_team.members[0], 'x', sizeof(logbook::member_rec));
  kb.keys({kEsc, kEsc, kEsc, kEsc, kEsc});
  const con::Screen before = con::screen();
  con::Screen form{};
  kb.on_read = [&](int n) {
    if (n == 0) form = con::screen();
  };
  con::RunEnd end = con::run_headless([] { EXPECT_EQ(logbook::teamed(logbook::g_team.members[0]), 1); });
  EXPECT_EQ(end.kind, con::RunEnd::kReturned);
  EXPECT_EQ(record(), all_x);
  // Shown values stop at the form's inside; the screen around the form is as it was.
  EXPECT_EQ(form.at(76, 10), (con::Cell{'x', 0x1F}));
  EXPECT_EQ(form.at(77, 10), (con::Cell{186, 0x1E}));
  EXPECT_EQ(form.at(1, 11), before.at(1, 11));
  EXPECT_TRUE(con::screen().cells == before.cells);

  // Enter stores what the field editor keeps of each value, ended inside the field.
  con::HeadlessDriver enter;
  enter.keys({kEnter, kEnter, kEnter, kEnter, kEnter});
  con::run_headless([] { logbook::teamed(logbook::g_team.members[0]); });
  const logbook::member_rec& q = *logbook::g_team.members[0];
  EXPECT_EQ(strnlen(q.full_name, sizeof q.full_name), 54u);
  EXPECT_EQ(strnlen(q.birth_date, sizeof q.birth_date), 9u);
  EXPECT_EQ(strnlen(q.qth, sizeof q.qth), 21u);
  EXPECT_EQ(strnlen(q.rank, sizeof q.rank), 9u);
  EXPECT_EQ(strnlen(q.callsign, sizeof q.callsign), 10u);
}

TEST_F(AppTeam, NoMemoryForTheScreenSaveShowsNothing) {
  run_program();
  const con::Screen before = con::screen();
  const logbook::member_rec old = *logbook::g_team.members[0];
  con::fail_allocations_after(0);
  con::RunEnd end = con::run_headless([] { EXPECT_EQ(logbook::teamed(logbook::g_team.members[0]), -1); });
  con::fail_allocations_after(-1);
  EXPECT_EQ(end.kind, con::RunEnd::kReturned);
  EXPECT_TRUE(con::screen().cells == before.cells);
  EXPECT_EQ(std::memcmp(&old, logbook::g_team.members[0], sizeof old), 0);
}

}  // namespace
