// Scores, tallies and places: points per credited contact less the penalties, contacts with teams that sent
// no report counted or removed, and equal scores sharing a place.
#include <gtest/gtest.h>

#include "report/judge/score.h"
#include "tests/report/judge_fixture.h"

namespace {

using namespace report::judge;
using judge_test::not_checked;
using judge_test::team;

TEST(JudgeScore, TallyScoreAndTheNotSubmittedRule) {
  auto teams = judge_test::every_class();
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
  EXPECT_EQ(a.credited, 4);       // confirmed, unverified and the two not submitted
  EXPECT_EQ(a.cross_checked, 4);  // confirmed, wrong exchange, not in log, busted
  EXPECT_EQ(a.invalid, 0);
  EXPECT_EQ(a.score, 2 * 4 - 1 * 1 - 3 * 1);
  EXPECT_EQ(r.teams[1].tally.score, 2 * 4);
  EXPECT_EQ(r.total.lines, 13);
  EXPECT_EQ(r.total.confirmed, 4);

  o.count_not_submitted = false;
  r = judge(teams, o);
  EXPECT_EQ(r.teams[0].tally.credited, 2);
  EXPECT_EQ(r.teams[0].tally.score, 2 * 2 - 1 - 3);
  // Removed from the score, still counted; and as the UA9X line is not credited, its repeat is no dupe.
  EXPECT_EQ(r.teams[0].tally.not_submitted, 3);
  EXPECT_EQ(r.teams[0].tally.dupes, 0);
  EXPECT_EQ(r.teams[3].place, 0) << "a report not checked is not ranked";
  EXPECT_EQ(r.ranking, (std::vector<int>{1, 0, 2}));  // 6, 0 and -1 points
  EXPECT_EQ(r.teams[2].place, 3);
}

TEST(JudgeScore, EqualScoresShareAPlaceAndTheNextPlaceSkips) {
  std::vector<Team> teams = {
      team("UA3C", {"001 1200 UA0X 100001 000001", "002 1201 UA0Y 100001 000002"}),
      team("UA3A",
           {"001 1200 UA0X 100001 000001", "002 1201 UA0Y 100001 000002", "003 1202 UA0Z 100001 000003"}),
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
