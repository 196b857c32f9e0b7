// Scores, tallies and places: points per credited contact less the penalties, contacts with teams that sent
// no report counted or removed, and equal scores sharing a place.
#include "report/judge_score.h"

#include <gtest/gtest.h>

#include "tests/report/judge_fixture.h"

namespace {

using namespace report::judge;
using judge_test::not_checked;
using judge_test::team;

std::vector<Team> contest() {
  return {
      team("RA1A", {"001 1200 RA1B 100001 200001",    // confirmed
                    "002 1210 RA1B 100999 200002",    // wrong exchange
                    "003 1220 RA1D 555555 200003",    // unverified
                    "004 1230 UA9X 777777 200004",    // not submitted, unique
                    "005 1240 RA1C 300001 200005",    // NIL
                    "006 1243 RA1C 300002 200006",    // dupe
                    "007 1300 RA1V 100003 200007",    // busted
                    "008 1310 UA9Y 888888 200008"}),  // not submitted
      team("RA1B", {"001 1201 RA1A 200001 100001", "002 1210 RA1A 200002 100002",
                    "003 1301 RA1A 200007 100003", "004 1311 UA9Y 200004 100004"}),
      team("RA1C", {}),
      not_checked("RA1D", "written with another key"),
  };
}

TEST(JudgeScore, TallyScoreAndTheNotSubmittedRule) {
  auto teams = contest();
  Options o;
  o.points_per_qso = 2;
  o.nil_penalty = 1;
  o.busted_penalty = 3;
  Results r = judge(teams, o);
  const Tally& a = r.teams[0].tally;
  EXPECT_EQ(a.lines, 8);
  EXPECT_EQ(a.confirmed, 1);
  EXPECT_EQ(a.wrong_exchange, 1);
  EXPECT_EQ(a.unverified, 1);
  EXPECT_EQ(a.not_submitted, 2);
  EXPECT_EQ(a.uniques, 1);
  EXPECT_EQ(a.nil, 1);
  EXPECT_EQ(a.dupes, 1);
  EXPECT_EQ(a.busted, 1);
  EXPECT_EQ(a.credited, 4);  // confirmed, unverified and the two not submitted
  EXPECT_EQ(a.score, 2 * 4 - 1 * 1 - 3 * 1);
  EXPECT_EQ(r.teams[1].tally.score, 2 * 4);
  EXPECT_EQ(r.total.lines, 12);
  EXPECT_EQ(r.total.confirmed, 4);

  o.count_not_submitted = false;
  r = judge(teams, o);
  EXPECT_EQ(r.teams[0].tally.credited, 2);
  EXPECT_EQ(r.teams[0].tally.score, 2 * 2 - 1 - 3);
  EXPECT_EQ(r.teams[0].tally.not_submitted, 2) << "removed from the score, still counted";
  EXPECT_EQ(r.teams[3].place, 0) << "a report not checked is not ranked";
  EXPECT_EQ(r.ranking, (std::vector<int>{1, 0, 2}));  // 6, 0 and 0 points
  EXPECT_EQ(r.teams[2].place, 2);
}

TEST(JudgeScore, EqualScoresShareAPlaceAndTheNextPlaceSkips) {
  std::vector<Team> teams = {
      team("UA3C", {"001 1200 UA0X 100001 000001", "002 1201 UA0Y 100001 000002"}),
      team("UA3A", {"001 1200 UA0X 100001 000001", "002 1201 UA0Y 100001 000002", "003 1202 UA0Z 1 1"}),
      team("UA3D", {}),
      team("UA3B", {"001 1200 UA0X 100001 000001", "002 1201 UA0Y 100001 000002"}),
  };
  Results r = judge(teams, Options{});
  EXPECT_EQ(r.ranking, (std::vector<int>{1, 3, 0, 2})) << "equal scores in call sign order";
  EXPECT_EQ(r.teams[1].place, 1);
  EXPECT_EQ(r.teams[3].place, 2);
  EXPECT_EQ(r.teams[0].place, 2);
  EXPECT_EQ(r.teams[2].place, 4);
}

}  // namespace
