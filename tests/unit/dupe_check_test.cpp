// The duplicate check: the call field's keywords, the window, and which earlier line is compared.
#include <vector>

#include "tests/headless/editor_fixture.h"

namespace {

using edtest::line_of;
using Found = logbook::DupeFound;

TEST(DupeTimed, MinutesBetweenTwoTimesOfDay) {
  struct Case {
    int t1, t2, minutes;
  } cases[] = {
      {905, 910, 5},   {959, 1001, 2},  {1200, 1204, 4},
      {1200, 1205, 5}, {2358, 1, 1437},  // no wrap at midnight: 23:58 and 00:01 are almost a day apart
      {1001, 959, 2},  {0, 0, 0},       {2359, 0, 1439},
  };
  for (const Case& c : cases)
    EXPECT_EQ(logbook::timed(static_cast<con::i16>(c.t1), static_cast<con::i16>(c.t2)), c.minutes)
        << c.t1 << " " << c.t2;
}

// The earlier lines as (call, time), then the current line's call and time; the check runs on the last line.
struct Case {
  const char* name;
  std::vector<std::pair<const char*, const char*>> earlier;
  const char* call;
  const char* time;
  int check_on, window;
  // What follows: what the check found, the check and the window.
  Found::Event found;
  int check_after, window_after;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class DupeCheck : public edtest::LogFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(DupeCheck, Case) {
  const Case& c = GetParam();
  for (auto [call, time] : c.earlier) add(line_of("001", time, call, "000001", "000001"));
  add(line_of("002", c.time, c.call, "000000", "000000"));
  logbook::g_dupe.on = static_cast<con::u8>(c.check_on);
  logbook::g_dupe.window = static_cast<con::i16>(c.window);
  logbook::g_log.column = 2;
  std::string before = edtest::text(logbook::g_log.count - 1);

  const Found found = logbook::check(static_cast<con::i16>(logbook::g_log.count - 1));
  EXPECT_EQ(found.event, c.found);
  EXPECT_EQ(found.earlier >= 0, c.found == Found::kDuplicate);
  EXPECT_EQ(logbook::g_log.column, 2);  // the editor moves on, not the check
  EXPECT_EQ(logbook::g_dupe.on, c.check_after);
  EXPECT_EQ(logbook::g_dupe.window, c.window_after);
  EXPECT_EQ(edtest::text(logbook::g_log.count - 1), before);  // the keyword stays in the line as typed
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DupeCheck,
    ::testing::Values(
        Case{"OffAtStartARepeatIsAccepted", {{"UA1A", "1200"}}, "UA1A", "1201", 0, 5, Found::kNone, 0, 5},
        Case{"ZebuSwitchesOn", {}, "ZEBU", "1200", 0, 5, Found::kSwitched, 1, 5},
        Case{"ZebuSwitchesOff", {{"UA1A", "1200"}}, "ZEBU", "1200", 1, 5, Found::kSwitched, 0, 5},
        Case{"Dup3SetsTheWindow", {}, "DUP3", "1200", 1, 5, Found::kWindow, 1, 3},
        Case{"Dup0SetsTheWindowToNothing", {}, "DUP0", "1200", 0, 5, Found::kWindow, 0, 0},
        Case{"DupXIsNoCommandAndNotLookedUp", {{"DUPX", "1200"}}, "DUPX", "1200", 1, 5, Found::kNone, 1, 5},
        Case{"FourMinutesApartIsADuplicate",
             {{"UA1A", "1200"}},
             "UA1A",
             "1204",
             1,
             5,
             Found::kDuplicate,
             1,
             5},
        Case{"FiveMinutesApartIsNot", {{"UA1A", "1200"}}, "UA1A", "1205", 1, 5, Found::kNone, 1, 5},
        Case{"AWindowOfZeroNeverFinds", {{"UA1A", "1200"}}, "UA1A", "1200", 1, 0, Found::kNone, 1, 0},
        Case{"AWindowOfThree", {{"UA1A", "1200"}}, "UA1A", "1202", 1, 3, Found::kDuplicate, 1, 3},
        Case{"OtherCallsAreNoDuplicates", {{"UA1A", "1200"}}, "UA1B", "1200", 1, 5, Found::kNone, 1, 5},
        Case{"OnlyTheLatestEarlierLineIsCompared",
             {{"UA1A", "1200"}, {"UA1A", "1100"}, {"RK3A", "1201"}},
             "UA1A",
             "1202",
             1,
             5,
             Found::kNone,
             1,
             5},
        Case{"TheLatestEarlierLineInsideTheWindow",
             {{"UA1A", "1000"}, {"UA1A", "1158"}, {"RK3A", "1201"}},
             "UA1A",
             "1202",
             1,
             5,
             Found::kDuplicate,
             1,
             5},
        Case{"MidnightIsNoWrap", {{"UA1A", "2358"}}, "UA1A", "0001", 1, 5, Found::kNone, 1, 5},
        Case{"NothingBeforeTheFirstLine", {}, "UA1A", "1200", 1, 5, Found::kNone, 1, 5},
        Case{"AThreeLetterCallIsFoundAtTheEndOfAFourLetterOne",
             {{"RUA1", "1200"}},
             "UA1 ",
             "1202",
             1,
             5,
             Found::kDuplicate,
             1,
             5}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

using DupeLines = edtest::LogFixture;

TEST_F(DupeLines, NoLineAfterTheCurrentOneIsLookedAt) {
  using namespace logbook;
  add(line_of("001", "1200", "UA1A", "000001", "000001"));
  add(line_of("002", "1201", "UA1A", "000001", "000001"));
  g_dupe.on = 1;
  EXPECT_EQ(check(0).event, Found::kNone);
}

TEST_F(DupeLines, TheExchangesAreSearchedTooAndTimesReadAsNumbers) {
  using namespace logbook;
  // The call sign is looked for in the whole rest of the line, blanks and exchanges included; a time with
  // a character that is no digit counts up to it ("12X5" is 12, that is 00:12).
  add(line_of("001", "0010", "RK3A", "591234", "000001"));
  add(line_of("002", "12X5", "1234", "000000", "000000"));
  g_dupe.on = 1;
  const Found found = check(1);
  EXPECT_EQ(found.event, Found::kDuplicate);
  EXPECT_EQ(found.earlier, 0);
}

}  // namespace
