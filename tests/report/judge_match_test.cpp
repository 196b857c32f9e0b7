// The judge's classes on small contests built in memory: each class on its own copy, the pairing rules,
// the busted-call rule, dupes, and the lines that are no contact.
#include <gtest/gtest.h>

#include "report/judge/match.h"
#include "tests/report/judge_fixture.h"

namespace {

using namespace report::judge;
using judge_test::every_class;
using judge_test::not_checked;
using judge_test::team;

struct Expect {
  int line;
  Verdict verdict;
  LineRef other = {};
  int minutes_off = 0;
  bool unique = false;
};

void expect_verdicts(const std::vector<LineVerdict>& got, const std::vector<Expect>& want, const char* who) {
  ASSERT_EQ(got.size(), want.size()) << who;
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(std::string(who) + " contact " + std::to_string(i));
    EXPECT_EQ(got[i].line, want[i].line);
    EXPECT_EQ(got[i].verdict, want[i].verdict);
    EXPECT_EQ(got[i].other.team, want[i].other.team);
    EXPECT_EQ(got[i].other.line, want[i].other.line);
    EXPECT_EQ(got[i].minutes_off, want[i].minutes_off);
    EXPECT_EQ(got[i].unique, want[i].unique);
  }
}

TEST(JudgeClasses, EachHalfOfAContactIsJudgedOnItsOwnCopy) {
  auto teams = every_class();
  auto v = match_contacts(teams, Options{});
  ASSERT_EQ(v.size(), 4u);
  expect_verdicts(v[0],
                  {{0, Verdict::confirmed, {1, 0}},
                   {1, Verdict::wrong_exchange, {1, 1}},
                   {2, Verdict::unverified, {3, -1}},
                   {3, Verdict::not_submitted, {}, 0, true},
                   {4, Verdict::nil, {2, 0}, 12},
                   {5, Verdict::dupe, {0, 4}},
                   {6, Verdict::busted, {1, 2}},
                   {7, Verdict::not_submitted}},
                  "RA1A");
  // RA1B's halves stand on RA1B's copy: its received numbers are right, and the busted call was RA1A's error.
  // The keyword lines are no contacts.
  expect_verdicts(v[1],
                  {{0, Verdict::confirmed, {0, 0}},
                   {1, Verdict::confirmed, {0, 1}},
                   {2, Verdict::confirmed, {0, 6}},
                   {3, Verdict::not_submitted}},
                  "RA1B");
  expect_verdicts(v[2], {{0, Verdict::nil, {0, 4}, 12}}, "RA1C");
  EXPECT_TRUE(v[3].empty());
}

TEST(JudgeClasses, PairingTakesTheNearestLineWithinTheWindowTiesToTheEarlierAndEachLineOnce) {
  Options o;
  o.dupe_window = 0;  // so that RA1A's 1201 line is judged, not dismissed as a dupe
  std::vector<Team> teams = {
      team("RA1A", {"001 1200 RA1B 000000 000000",    // 1202 and 1158 both 2 minutes off: the earlier
                    "002 1201 RA1B 000000 000000",    // 1202 is the only line left in the window
                    "003 1230 RA1B 000000 000000",    // 1228 and 1232 both 2 minutes off: the earlier
                    "004 1300 RA1B 000000 000000",    // 1305: 5 minutes, inside the window
                    "005 1330 RA1B 000000 000000"}),  // 1336: 6 minutes, outside
      // RA1B keyed its 1158 contact late, after the 1202 one.
      team("RA1B",
           {"001 1202 RA1A 000000 000000", "002 1158 RA1A 000000 000000", "003 1228 RA1A 000000 000000",
            "004 1232 RA1A 000000 000000", "005 1305 RA1A 000000 000000", "006 1336 RA1A 000000 000000"}),
  };
  auto v = match_contacts(teams, o);
  expect_verdicts(v[0],
                  {{0, Verdict::confirmed, {1, 1}},
                   {1, Verdict::confirmed, {1, 0}},
                   {2, Verdict::confirmed, {1, 2}},
                   {3, Verdict::confirmed, {1, 4}},
                   {4, Verdict::nil, {1, 5}, 6}},
                  "RA1A");
  expect_verdicts(v[1],
                  {{0, Verdict::confirmed, {0, 1}},
                   {1, Verdict::confirmed, {0, 0}},
                   {2, Verdict::confirmed, {0, 2}},
                   {3, Verdict::nil, {0, 4}, 58},
                   {4, Verdict::confirmed, {0, 3}},
                   {5, Verdict::nil, {0, 4}, 6}},
                  "RA1B");

  // With a window of 6 minutes the 1330 contact pairs too.
  o.time_window = 6;
  v = match_contacts(teams, o);
  EXPECT_EQ(v[0][4].verdict, Verdict::confirmed);
  EXPECT_EQ(v[1][5].verdict, Verdict::confirmed);
  EXPECT_EQ(v[1][3].verdict, Verdict::nil);
}

TEST(JudgeClasses, ADupeRepeatsTheLatestEarlierLineWithTheCallThatIsNoDupeWithinTheWindowInclusive) {
  std::vector<Team> teams = {
      team("RA1A", {"001 1200 RA1B 100001 200001",    // confirmed
                    "002 1205 RA1B 100001 200002",    // 5 minutes after line 0: dupe
                    "003 1211 RA1B 100002 200003",    // 11 minutes after line 0: a new contact
                    "004 1214 RA1B 100002 200004",    // 3 minutes after line 2: dupe
                    "005 1214 ra1c 100002 200004"}),  // another call; letters compare without case
      team("RA1B", {"001 1200 RA1A 200001 100001", "002 1211 RA1A 200003 100002"}),
      team("RA1C", {"001 1215 RA1A 200004 100002"}),
  };
  auto v = match_contacts(teams, Options{});
  expect_verdicts(v[0],
                  {{0, Verdict::confirmed, {1, 0}},
                   {1, Verdict::dupe, {0, 0}},
                   {2, Verdict::confirmed, {1, 1}},
                   {3, Verdict::dupe, {0, 2}},
                   {4, Verdict::confirmed, {2, 0}}},
                  "RA1A");
  Options narrow;
  narrow.dupe_window = 4;
  v = match_contacts(teams, narrow);
  EXPECT_EQ(v[0][1].verdict, Verdict::nil) << "5 minutes apart is no dupe in a 4-minute window";
  EXPECT_EQ(v[0][3].verdict, Verdict::dupe);
}

TEST(JudgeClasses, ABustedCallNeedsAnUnpairedLineOfATeamOneOffWithBothExchangesAgreeingWithinTheWindow) {
  struct Case {
    const char* name;
    std::string logged;  // RA1A's line as it stands, worked really with RA1B
    Verdict want;
  };
  const std::vector<Case> cases = {
      {"one character off, no such team", "001 1200 RA1X 100001 200001", Verdict::busted},
      {"one character off, a team that did not log it", "001 1200 RA1C 100001 200001", Verdict::busted},
      {"neighbours swapped", "001 1200 RAB1 100001 200001", Verdict::busted},
      {"three characters, the fourth a blank", "001 1200 RA1  100001 200001", Verdict::busted},
      {"two characters off", "001 1200 RA2X 100001 200001", Verdict::not_submitted},
      {"received differs", "001 1200 RA1X 100009 200001", Verdict::not_submitted},
      {"sent differs", "001 1200 RA1X 100001 200009", Verdict::not_submitted},
      {"outside the window", "001 1206 RA1X 100001 200001", Verdict::not_submitted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Team> teams = {team("RA1A", {c.logged}), team("RA1B", {"001 1200 RA1A 200001 100001"}),
                               team("RA1C", {})};
    auto v = match_contacts(teams, Options{});
    EXPECT_EQ(v[0][0].verdict, c.want);
    EXPECT_EQ(v[1][0].verdict, c.want == Verdict::busted ? Verdict::confirmed : Verdict::nil);
    if (c.want == Verdict::busted) {
      EXPECT_EQ(v[0][0].other.team, 1);
      EXPECT_EQ(v[1][0].other.team, 0);
    }
  }
}

TEST(JudgeClasses, APairedLineIsNeverTakenAsTheOtherHalfOfABustedCall) {
  // RA1B logged RA1A once and RA1A logged that contact right; RA1A's second line, one off, has nothing left.
  std::vector<Team> teams = {
      team("RA1A", {"001 1200 RA1B 100001 200001", "002 1201 RA1X 100001 200001"}),
      team("RA1B", {"001 1200 RA1A 200001 100001"}),
  };
  auto v = match_contacts(teams, Options{});
  EXPECT_EQ(v[0][0].verdict, Verdict::confirmed);
  EXPECT_EQ(v[0][1].verdict, Verdict::not_submitted);
}

TEST(JudgeClasses, ALineWithoutAValidTimeNeverPairs) {
  std::vector<Team> teams = {
      team("RA1A", {"001 12X0 RA1B 100001 200001", "002 2400 RA1B 100001 200001"}),
      team("RA1B", {"001 1200 RA1A 200001 100001"}),
  };
  auto v = match_contacts(teams, Options{});
  EXPECT_EQ(v[0][0].verdict, Verdict::nil);
  EXPECT_EQ(v[0][0].other.team, 1);
  EXPECT_EQ(v[0][0].other.line, -1) << "no time to measure how far off";
  EXPECT_EQ(v[0][1].verdict, Verdict::nil);
  EXPECT_EQ(v[1][0].verdict, Verdict::nil);
}

TEST(JudgeLineRules, CallsOneCharacterOffOrTwoNeighboursSwapped) {
  const std::vector<std::tuple<const char*, const char*, bool>> calls = {
      {"RA1A", "RA1B", true},  {"RA1A", "AR1A", true},  {"RA1A", "RAA1", true},
      {"RA1 ", "RA1A", true},  {"RA1A", "RA1A", false}, {"RA1A", "RB1B", false},
      {"RA1A", "A1AR", false}, {"RA1A", "1RAA", false}, {"ra1a", "RA1B", true},
  };
  for (auto [a, b, want] : calls) EXPECT_EQ(one_call_off(a, b), want) << a << " " << b;
}

}  // namespace
