// The judge's classes on small contests built in memory: each class on its own copy, the pairing rules,
// the busted-call rule, dupes, and the lines that are no contact.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "logfile/dupe_window.h"
#include "report/check.h"
#include "report/judge/match.h"
#include "report/judge/reasons.h"
#include "report/judge/ubn.h"
#include "tests/report/contest_sim.h"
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
  expect_verdicts(v[0].lines,
                  {{0, Verdict::confirmed, {1, 0}},
                   {1, Verdict::wrong_exchange, {1, 1}},
                   {2, Verdict::unverified, {3, -1}},
                   {3, Verdict::not_submitted, {}, 0, true},
                   {4, Verdict::nil, {2, 0}, 12},
                   {5, Verdict::dupe, {0, 3}},
                   {6, Verdict::busted, {1, 2}},
                   {7, Verdict::not_submitted}},
                  "RA1A");
  // RA1B's halves stand on RA1B's copy: its received numbers are right, and the busted call was RA1A's error.
  // The keyword lines are no contacts.
  expect_verdicts(v[1].lines,
                  {{0, Verdict::confirmed, {0, 0}},
                   {1, Verdict::confirmed, {0, 1}},
                   {2, Verdict::confirmed, {0, 6}},
                   {3, Verdict::not_submitted}},
                  "RA1B");
  expect_verdicts(v[2].lines, {{0, Verdict::nil, {0, 4}, 12}}, "RA1C");
  EXPECT_TRUE(v[3].lines.empty());
}

TEST(JudgeClasses, PairingByTimeTakesTheNearestLineWithinTheWindowTiesToTheEarlierAndEachLineOnce) {
  Options o;
  o.dupe_window = 0;      // so that RA1A's 1201 line is judged, not dismissed as a dupe
  o.exchange_window = 0;  // the exchanges of the lines meant to pair agree: only time decides
  // Each line's exchange is its own, so that a line taken by the wrong partner shows as a wrong exchange.
  std::vector<Team> teams = {
      team("RA1A", {"001 1200 RA1B 100001 200001",    // 1202 and 1158 both 2 minutes off: the earlier
                    "002 1201 RA1B 100002 200002",    // 1202 is the only line left in the window
                    "003 1230 RA1B 100003 200003",    // 1228 and 1232 both 2 minutes off: the earlier
                    "004 1300 RA1B 100004 200004",    // 1305: 5 minutes, inside the window
                    "005 1330 RA1B 100005 200005"}),  // 1336: 6 minutes, outside
      // RA1B keyed its 1158 contact late, after the 1202 one.
      team("RA1B",
           {"001 1202 RA1A 200002 100002", "002 1158 RA1A 200001 100001", "003 1228 RA1A 200003 100003",
            "004 1232 RA1A 300004 400004", "005 1305 RA1A 200004 100004", "006 1336 RA1A 200005 100005"}),
  };
  auto v = match_contacts(teams, o);
  expect_verdicts(v[0].lines,
                  {{0, Verdict::confirmed, {1, 1}},
                   {1, Verdict::confirmed, {1, 0}},
                   {2, Verdict::confirmed, {1, 2}},
                   {3, Verdict::confirmed, {1, 4}},
                   {4, Verdict::nil, {1, 5}, 6}},
                  "RA1A");
  // 1232 is named by no plausible line: RA1A's 1330 is far off and agrees in neither exchange.
  expect_verdicts(v[1].lines,
                  {{0, Verdict::confirmed, {0, 1}},
                   {1, Verdict::confirmed, {0, 0}},
                   {2, Verdict::confirmed, {0, 2}},
                   {3, Verdict::nil, {0, -1}, 5},
                   {4, Verdict::confirmed, {0, 3}},
                   {5, Verdict::nil, {0, 4}, 6}},
                  "RA1B");

  // With a window of 6 minutes the 1330 contact pairs too.
  o.time_window = 6;
  v = match_contacts(teams, o);
  EXPECT_EQ(v[0].lines[4].verdict, Verdict::confirmed);
  EXPECT_EQ(v[1].lines[5].verdict, Verdict::confirmed);
  EXPECT_EQ(v[1].lines[3].verdict, Verdict::nil);
}

TEST(JudgeClasses, PairingByTheExchangeComesFirstNearestInTimeWithinItsWindow) {
  // Both RA1B lines are within the time window of RA1A's first line; only the exchanges tell them apart.
  std::vector<Team> teams = {
      team("RA1A", {"001 1200 RA1B 100002 200001", "002 1215 RA1B 100009 200002"}),
      team("RA1B", {"001 1201 RA1A 000000 100001", "002 1203 RA1A 200001 100002",
                    "003 1240 RA1A 200001 100002"}),  // agrees too, but farther
  };
  auto v = match_contacts(teams, Options{});
  // RA1B's 1201 line agrees in neither exchange and lies 14 minutes off: no plausible partner of 1215.
  expect_verdicts(v[0].lines, {{0, Verdict::confirmed, {1, 1}}, {1, Verdict::nil, {1, -1}, 5}}, "RA1A");
  EXPECT_EQ(v[1].lines[1].verdict, Verdict::confirmed);
  EXPECT_EQ(v[1].lines[2].verdict, Verdict::dupe) << "a copy of line 2";

  Options narrow;
  narrow.exchange_window = 2;  // 1203 is 3 minutes off: no exchange pair, and by time 1201 is nearer
  v = match_contacts(teams, narrow);
  EXPECT_EQ(v[0].lines[0].verdict, Verdict::wrong_exchange);
  EXPECT_EQ(v[0].lines[0].other.line, 0);
}

// The faults of keyed-in paper logs, each a small contest; every line's class named.
TEST(JudgeClasses, TheFaultsOfKeyedInLogsCostOnlyTheTeamThatMadeThem) {
  struct Case {
    const char* name;
    std::vector<Team> teams;
    std::vector<std::vector<Verdict>> want;  // per team, per contact line
  };
  using V = Verdict;
  const std::vector<Case> cases = {
      {"a phantom line before the real contact",
       {team("RA1A", {"001 1000 RA1B 123456 000001", "002 1003 RA1B 000001 000001"}),
        team("RA1B", {"001 1003 RA1A 000001 000001"})},
       {{V::nil, V::confirmed}, {V::confirmed}}},
      {"a busted call into a team worked a minute later",
       {team("RA1A", {"001 1000 RA1C 200001 100001", "002 1001 RA1C 300001 200002"}),
        team("RA1B", {"001 1000 RA1A 100001 200001"}), team("RA1C", {"001 1001 RA1A 200002 300001"})},
       {{V::busted, V::confirmed}, {V::confirmed}, {V::confirmed}}},
      {"a Sent left stale by a correction: the partner copied what the chain implies",
       {team("RA1A", {"001 1000 RA1B 200001 000001", "002 1005 RA1C 300001 999002"}),
        team("RA1B", {"001 1000 RA1A 000001 200001"}), team("RA1C", {"001 1005 RA1A 001002 300001"})},
       {{V::confirmed, V::confirmed}, {V::confirmed}, {V::confirmed}}},
      {"a damaged time: the partner's half confirmed by the exchange alone",
       {team("RA1A", {"001 10X5 RA1B 200001 000001"}), team("RA1B", {"001 1035 RA1A 000001 200001"})},
       {{V::invalid}, {V::confirmed}}},
      {"a Call of control bytes",
       {team("RA1A", {"001 1005 \x01\x02\x03\x04 200001 000001", "002 1010 \x05    200002 001002"}),
        team("RA1B", {"001 1006 RA1A 000001 200001"})},
       {{V::invalid, V::invalid}, {V::confirmed}}},
      {"a Call of control bytes farther off than the time window",
       {team("RA1A", {"001 1005 \x01\x02\x03\x04 200001 000001"}),
        team("RB1B", {"001 1011 RA1A 000001 200001"})},
       {{V::invalid}, {V::nil}}},
      {"a received number not six digits: the partner's half judged on its own copy",
       {team("RA1A", {"001 1005 RA1B 2000X1 000001"}), team("RA1B", {"001 1006 RA1A 000001 200001"})},
       {{V::invalid}, {V::confirmed}}},
      {"a repeat both logged is a dupe on both sides",
       {team("RA1A", {"001 1000 RA1B 200001 000001", "002 1003 RA1B 200002 001002"}),
        team("RA1B", {"001 1000 RA1A 000001 200001", "002 1003 RA1A 001002 200002"})},
       {{V::confirmed, V::dupe}, {V::confirmed, V::dupe}}},
      {"a repeat only one side logged is that side's dupe",
       {team("RA1A", {"001 1000 RA1B 200001 000001", "002 1003 RA1B 200001 001002"}),
        team("RA1B", {"001 1000 RA1A 000001 200001"})},
       {{V::confirmed, V::dupe}, {V::confirmed}}},
      {"a repeat after an invalid or not-in-log line is the real contact",
       {team("RA1A",
             {"001 1000 RA1B 2000X1 000001", "002 1001 RA1B 999999 001002", "003 1002 RA1B 200002 999003"}),
        team("RA1B", {"001 1002 RA1A 999003 200002"})},
       {{V::invalid, V::nil, V::confirmed}, {V::confirmed}}},
      {"two contacts six minutes apart through a clock 4 minutes off are no dupe",
       {team("RA1A", {"001 1000 RA1B 200001 000001", "002 1006 RA1B 200002 001002"}),
        team("RA1B", {"001 1004 RA1A 000001 200001", "002 1010 RA1A 001002 200002"})},
       {{V::confirmed, V::confirmed}, {V::confirmed, V::confirmed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = match_contacts(c.teams, Options{});
    ASSERT_EQ(v.size(), c.want.size());
    for (std::size_t t = 0; t < c.want.size(); ++t) {
      ASSERT_EQ(v[t].lines.size(), c.want[t].size()) << c.teams[t].call;
      for (std::size_t i = 0; i < c.want[t].size(); ++i)
        EXPECT_EQ(verdict_name(v[t].lines[i].verdict), verdict_name(c.want[t][i]))
            << c.teams[t].call << " line " << i + 1 << ": "
            << verdict_reason(c.teams, static_cast<int>(t), v[t].lines[i]);
    }
  }
}

TEST(JudgeClasses, AnInvalidLineIsNamedWithCheckMessageAndTheImpliedSentIsMarked) {
  std::vector<Team> teams = {
      team("RA1A",
           {"001 10X5 RA1B 200001 000001", "002 1005 RA1C 300001 999002", "003 2460 RA1B 12 ,45 001003"}),
      team("RA1B", {"001 1035 RA1A 000001 200001"}), team("RA1C", {"001 1005 RA1A 001002 300001"})};
  auto v = match_contacts(teams, Options{});
  EXPECT_EQ(verdict_reason(teams, 0, v[0].lines[0]), "invalid line: Time \"10X5\" is not four digits");
  EXPECT_EQ(
      verdict_reason(teams, 0, v[0].lines[2]),
      "invalid line: Time 2460 is not a valid time (HHMM, 0000 to 2359); Received \"12 ,45\" is not six "
      "digits");
  EXPECT_FALSE(v[0].lines[0].sent_implied);
  EXPECT_TRUE(v[0].lines[1].sent_implied);
  EXPECT_FALSE(v[2].lines[0].sent_implied);
}

TEST(JudgeClocks, ATeamsClockIsFoundFromItsExchangePairsAndCorrectedBeforePairingByTime) {
  contest_sim::Setup setup;
  setup.stations = 8;
  setup.lines = 60;
  contest_sim::Contest c = contest_sim::simulate(setup);
  std::vector<Team> teams;
  for (int s = 0; s < setup.stations; ++s) {
    Team t = team(c.calls[s], {});
    t.report->lines = c.logs[s];
    teams.push_back(std::move(t));
  }
  // Station 0's clock 12 minutes slow; one of its partners miscopied the received number of a contact
  // with it, so that only time can pair that contact.
  for (logfile::Line& l : teams[0].report->lines)
    contest_sim::set_field(l, 1, contest_sim::hhmm(contest_sim::minute_of(l) - 12));
  const contest_sim::Qso& q = *std::find_if(c.qsos.begin(), c.qsos.end(),
                                            [](const contest_sim::Qso& x) { return x.a == 0 || x.b == 0; });
  const int partner = q.a == 0 ? q.b : q.a, partner_line = q.a == 0 ? q.line_b : q.line_a;
  logfile::Line& miscopied = teams[partner].report->lines[partner_line];
  miscopied.text[logfile::kFieldStart[3] + 5] =
      miscopied.text[logfile::kFieldStart[3] + 5] == '9' ? '0' : '9';

  auto v = match_contacts(teams, Options{});
  ASSERT_TRUE(v[0].clock_offset.has_value());
  EXPECT_NEAR(*v[0].clock_offset, 12 - c.clock[0], 1);
  EXPECT_EQ(v[0].clock_pairs, static_cast<int>(teams[0].report->lines.size()) - 1);
  EXPECT_EQ(clock_note(v[0]), "clock " + std::to_string(*v[0].clock_offset) + " min slow (from " +
                                  std::to_string(v[0].clock_pairs) + " contacts)");
  for (int s = 1; s < setup.stations; ++s) EXPECT_NEAR(v[s].clock_offset.value_or(99), -c.clock[s], 1) << s;
  EXPECT_EQ(v[partner].lines[partner_line].verdict, Verdict::wrong_exchange);
  const int own_line = q.a == 0 ? q.line_a : q.line_b;
  EXPECT_EQ(v[0].lines[own_line].verdict, Verdict::confirmed);
  for (int s = 0; s < setup.stations; ++s) {
    for (const LineVerdict& l : v[s].lines) {
      if (!(s == partner && l.line == partner_line)) {
        EXPECT_EQ(l.verdict, Verdict::confirmed) << s;
      }
    }
  }

  Options off;
  off.clock_correction = false;
  v = match_contacts(teams, off);
  EXPECT_TRUE(v[0].clock_offset.has_value()) << "reported still";
  EXPECT_EQ(v[partner].lines[partner_line].verdict, Verdict::nil);
  EXPECT_EQ(v[0].lines[own_line].verdict, Verdict::nil);

  Options few;
  few.clock_min_pairs = static_cast<int>(teams[0].report->lines.size());
  v = match_contacts(teams, few);
  EXPECT_FALSE(v[0].clock_offset.has_value());
  EXPECT_EQ(clock_note(v[0]), "");
  EXPECT_EQ(v[partner].lines[partner_line].verdict, Verdict::nil);
}

// Also across 00:00 UTC: both compare the times round the clock.
TEST(JudgeClasses, CheckAndTheJudgeAgreeOnDupesAroundTheWindow) {
  for (int start : {10 * 60, 23 * 60 + 58}) {
    for (int window : {1, 5, 10}) {
      for (int gap : {window - 1, window, window + 1}) {
        SCOPED_TRACE("from " + contest_sim::hhmm(start) + ", window " + std::to_string(window) + ", gap " +
                     std::to_string(gap));
        const std::string first = contest_sim::hhmm(start), again = contest_sim::hhmm(start + gap);
        std::vector<Team> teams = {
            team("RA1A", {"001 " + first + " RA1B 200001 000001", "002 " + again + " RA1B 200002 001002"}),
            team("RA1B", {"001 " + first + " RA1A 000001 200001", "002 " + again + " RA1A 001002 200002"})};
        Options o;
        o.dupe_window = window;
        auto v = match_contacts(teams, o);
        logfile::Decoded decoded;
        decoded.report = *teams[0].report;
        bool check_dupe = false;
        for (const report::Finding& f : report::check_report(decoded, report::CheckOptions{window}))
          check_dupe |= f.line == 2 && f.message.starts_with("dupe:");
        EXPECT_EQ(check_dupe, gap < window);
        EXPECT_EQ(v[0].lines[1].verdict == Verdict::dupe, check_dupe);
        EXPECT_EQ(v[1].lines[1].verdict == Verdict::dupe, check_dupe) << "each side by its own log";
      }
    }
  }
}

TEST(JudgeClasses, ReasonsCountOneMinuteAndOneContactInTheSingular) {
  Options o;
  o.time_window = 0;
  o.clock_min_pairs = 1;
  std::vector<Team> teams = {team("RA1A", {"001 1000 RA1B 200001 000001", "002 1001 RA1B 200001 001002",
                                           "003 1010 RA1B 999999 200003"}),
                             team("RA1B", {"001 1000 RA1A 000001 200001", "002 1011 RA1A 200003 000099"})};
  auto v = match_contacts(teams, o);
  EXPECT_EQ(verdict_reason(teams, 0, v[0].lines[1]), "dupe: RA1B again 1 minute after line 1");
  EXPECT_EQ(verdict_reason(teams, 0, v[0].lines[2]), "not in log: RA1B logged RA1A 1 minute off, at 1011");
  EXPECT_EQ(clock_note(v[0]), "clock right (from 1 contact)");
}

TEST(JudgeClasses, ABustedCallNeedsAnUnpairedLineNamingTheTeamWithBothExchangesAgreeing) {
  struct Case {
    const char* name;
    std::string logged;  // RA1A's line as it stands, worked really with RA1B
    Verdict want;
    Verdict partner = Verdict::confirmed;  // RA1B's line
  };
  const std::vector<Case> cases = {
      {"one character off, no such team", "001 1200 RA1X 100001 200001", Verdict::busted},
      {"one character off, a team that did not log it", "001 1200 RA1C 100001 200001", Verdict::busted},
      {"neighbours swapped", "001 1200 RAB1 100001 200001", Verdict::busted},
      {"three characters, the fourth a blank", "001 1200 RA1  100001 200001", Verdict::busted},
      {"two characters off", "001 1200 RA2X 100001 200001", Verdict::busted},
      {"received differs", "001 1200 RA1X 100009 200001", Verdict::not_submitted, Verdict::nil},
      // RA1A received exactly what RA1B sent, within the window: RA1B's not-in-log names it as RA1A's
      // busted call, and RA1A is not credited with a contact with a station that sent no report.
      {"sent differs", "001 1200 RA1X 100001 200009", Verdict::busted, Verdict::nil},
      {"sent differs, a team that did not log it", "001 1200 RA1C 100001 200009", Verdict::busted,
       Verdict::nil},
      {"sent differs, outside the window", "001 1206 RA1X 100001 200009", Verdict::not_submitted,
       Verdict::nil},
      {"outside the window", "001 1206 RA1X 100001 200001", Verdict::busted},
      {"the team's own call", "001 1200 RA1A 100001 200001", Verdict::busted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Team> teams = {team("RA1A", {c.logged}), team("RA1B", {"001 1200 RA1A 200001 100001"}),
                               team("RA1C", {})};
    auto v = match_contacts(teams, Options{});
    EXPECT_EQ(v[0].lines[0].verdict, c.want);
    EXPECT_EQ(v[1].lines[0].verdict, c.partner);
    if (c.want == Verdict::busted) {
      EXPECT_EQ(v[0].lines[0].other.team, 1);
      EXPECT_EQ(v[1].lines[0].other.team, 0);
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
  EXPECT_EQ(v[0].lines[0].verdict, Verdict::confirmed);
  EXPECT_EQ(v[0].lines[1].verdict, Verdict::not_submitted);
}

TEST(JudgeLineRules, CallsOneCharacterOffOrTwoNeighboursSwapped) {
  const std::vector<std::tuple<const char*, const char*, bool>> calls = {
      {"RA1A", "RA1B", true},  {"RA1A", "AR1A", true},  {"RA1A", "RAA1", true},
      {"RA1 ", "RA1A", true},  {"RA1A", "RA1A", false}, {"RA1A", "RB1B", false},
      {"RA1A", "A1AR", false}, {"RA1A", "1RAA", false}, {"ra1a", "RA1B", true},
  };
  for (auto [a, b, want] : calls) EXPECT_EQ(one_call_off(a, b), want) << a << " " << b;
}

// Each fault of a keyed-in log that the exchange makes plain, as a small contest: every line's class and its
// reason as the UBN reports print it.
TEST(JudgeClasses, FaultsTheExchangeMakesPlainCostNothingAndSayWhy) {
  struct Line {
    Verdict verdict;
    std::string reason;
  };
  struct Case {
    const char* name;
    std::vector<Team> teams;
    std::vector<std::vector<Line>> want;  // per team, per contact line
    bool nothing_lost = false;            // no line in any team's "What others lost with you"
  };
  using V = Verdict;
  const std::vector<Case> cases = {
      {"the hour not advanced",
       {team("RA1A", {"001 1105 RA1B 200001 000001"}), team("RA1B", {"001 1205 RA1A 000001 200001"})},
       {{{V::confirmed, "confirmed: time off by 60 minutes"}},
        {{V::confirmed, "confirmed: time off by 60 minutes"}}}},
      {"two digits of a time swapped",
       {team("RA1A", {"001 1150 RA1B 200001 000001"}), team("RA1B", {"001 1105 RA1A 000001 200001"})},
       {{{V::confirmed, "confirmed: time off by 45 minutes"}},
        {{V::confirmed, "confirmed: time off by 45 minutes"}}}},
      {"across midnight: a repeat and a pair by time",
       {team("RA1A",
             {"001 2359 RA1B 200001 000001", "002 0002 RA1B 200001 001002", "003 0002 RA1C 300009 002003"}),
        team("RA1B", {"001 0001 RA1A 000001 200001"}), team("RA1C", {"001 2359 RA1A 002003 300001"})},
       {{{V::confirmed, "confirmed"},
         {V::dupe, "dupe: RA1B again 3 minutes after line 1"},
         {V::wrong_exchange, "wrong received exchange: received 300009, sent 300001"}},
        {{V::confirmed, "confirmed"}},
        {{V::confirmed, "confirmed"}}}},
      {"letters swapped across the digit",
       {team("RA1A", {"001 1000 RB1A 200001 000001"}), team("RA1B", {"001 1000 RA1A 000001 200001"})},
       {{{V::busted, "busted call: logged RB1A, was RA1B"}}, {{V::confirmed, "confirmed"}}}},
      {"a busted call into an active team, the real contact 4 minutes later",
       {team("RA1A", {"001 1000 RA1C 200001 100001", "002 1004 RA1C 300001 200002"}),
        team("RA1B", {"001 1000 RA1A 100001 200001"}), team("RA1C", {"001 1004 RA1A 200002 300001"})},
       {{{V::busted, "busted call: logged RA1C, was RA1B"}, {V::confirmed, "confirmed"}},
        {{V::confirmed, "confirmed"}},
        {{V::confirmed, "confirmed"}}}},
      {"the calls of two neighbouring lines swapped",
       {team("RA1A", {"001 1000 RA1C 200001 100001", "002 1002 RA1B 300001 200002"}),
        team("RA1B", {"001 1000 RA1A 100001 200001"}), team("RA1C", {"001 1002 RA1A 200002 300001"})},
       {{{V::busted, "busted call: logged RA1C, was RA1B"},
         {V::busted, "busted call: logged RA1B, was RA1C"}},
        {{V::confirmed, "confirmed"}},
        {{V::confirmed, "confirmed"}}}},
      {"a block pasted twice",
       {team("RA1A",
             {"001 1000 RA1B 200001 100001", "002 1010 RA1C 300001 200002", "003 1130 RA1D 400001 001003",
              "004 1000 RA1B 200001 100001", "005 1010 RA1C 300001 200002"}),
        team("RA1B", {"001 1000 RA1A 100001 200001"}), team("RA1C", {"001 1010 RA1A 200002 300001"})},
       {{{V::confirmed, "confirmed"},
         {V::confirmed, "confirmed"},
         {V::not_submitted, "not submitted: RA1D sent no report; unique: no other team logged it"},
         {V::dupe, "dupe: a copy of line 1"},
         {V::dupe, "dupe: a copy of line 2"}},
        {{V::confirmed, "confirmed"}},
        {{V::confirmed, "confirmed"}}},
       true},
      {"a first line with Sent and Received swapped",
       {team("RA1A", {"001 1000 RA1B 000001 001002"}),
        team("RA1B", {"001 0950 RA1C 300001 000001", "002 1000 RA1A 000001 001002"}),
        team("RA1C", {"001 0950 RA1B 000001 300001"})},
       {{{V::wrong_exchange, "wrong received exchange: received 000001, sent 001002"}},
        {{V::confirmed, "confirmed"}, {V::confirmed, "confirmed"}},
        {{V::confirmed, "confirmed"}}}},
      {"a line left out of the partner's log",
       {team("RA1A", {"001 1000 RA1B 200001 100001"}), team("RA1B", {"001 1030 RA1C 300001 000001"}),
        team("RA1C", {"001 1030 RA1B 000001 300001"})},
       {{{V::nil, "not in log: no line of RA1B names you within 5 minutes"}},
        {{V::confirmed, "confirmed"}},
        {{V::confirmed, "confirmed"}}}},
      {"the partner logged your numbers under another call",
       {team("RA1A", {"001 1100 RA1B 200001 100001"}), team("RA1B", {"001 1100 RK3N 100001 200009"})},
       {{{V::nil, "not in log: RA1B logged your numbers at 1100 under RK3N: their busted call"}},
        {{V::busted, "busted call: logged RK3N, was RA1A"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = match_contacts(c.teams, Options{});
    ASSERT_EQ(v.size(), c.want.size());
    if (c.nothing_lost) {
      Results r;
      r.teams = v;
      for (const auto& lost : ubn_index(c.teams, r).lost_with) EXPECT_TRUE(lost.empty());
    }
    for (std::size_t t = 0; t < c.want.size(); ++t) {
      ASSERT_EQ(v[t].lines.size(), c.want[t].size()) << c.teams[t].call;
      for (std::size_t i = 0; i < c.want[t].size(); ++i) {
        EXPECT_EQ(verdict_name(v[t].lines[i].verdict), verdict_name(c.want[t][i].verdict))
            << c.teams[t].call << " line " << i + 1;
        EXPECT_EQ(verdict_reason(c.teams, static_cast<int>(t), v[t].lines[i]), c.want[t][i].reason)
            << c.teams[t].call << " line " << i + 1;
      }
    }
  }
}

// Four teams working each other in rounds `round` minutes apart from 1000, each pair once a round, with
// exchanges of their own; team 0 logs true minute m at first_clock(m) (unset: as it is).
std::vector<Team> field_of_four(int rounds, std::function<int(int)> first_clock, int round = 20) {
  const char* calls[] = {"RA1A", "RA1B", "RA1C", "RA1D"};
  std::vector<std::vector<std::string>> logs(4);
  auto sent = [](int from, int to, int r) { return (from + 1) * 100000 + (to + 1) * 10000 + r % 1000 + 10; };
  char text[64];
  for (int r = 0; r < rounds; ++r) {
    const int pairs[6][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {0, 3}, {1, 2}};
    for (int p = 0; p < 6; ++p) {
      const int m = 600 + round * r + 3 * p;
      for (int side = 0; side < 2; ++side) {
        const int me = pairs[p][side], other = pairs[p][1 - side];
        const int at = me == 0 && first_clock ? first_clock(m) : m;
        std::snprintf(text, sizeof text, "%03d %02d%02d %s %06d %06d",
                      static_cast<int>(logs[me].size() % 1000) + 1, at / 60 % 24, at % 60, calls[other],
                      sent(other, me, r), sent(me, other, r));
        logs[me].push_back(text);
      }
    }
  }
  std::vector<Team> teams;
  for (int i = 0; i < 4; ++i) teams.push_back(team(calls[i], logs[i]));
  return teams;
}

TEST(JudgeClocks, LocalTimeIsNamedADriftIsFollowedAndACorrectedTimeSaysSo) {
  {
    SCOPED_TRACE("local time, 180 minutes fast");
    auto teams = field_of_four(3, [](int m) { return m + 180; });
    auto v = match_contacts(teams, Options{});
    EXPECT_EQ(clock_note(v[0]), "clock 180 min fast (from 9 contacts; local time?)");
    EXPECT_EQ(clock_note(v[1]), "clock right (from 9 contacts)");
    for (std::size_t t = 0; t < v.size(); ++t)
      for (const LineVerdict& l : v[t].lines)
        EXPECT_EQ(verdict_reason(teams, static_cast<int>(t), l), "confirmed");
  }
  {
    SCOPED_TRACE("a clock gaining a minute every 15 minutes");
    auto teams = field_of_four(16, [](int m) { return m + (m - 600) / 15; });
    auto v = match_contacts(teams, Options{});
    ASSERT_TRUE(v[0].clock_drift.has_value());
    const ClockDrift& d = *v[0].clock_drift;
    // Near its first pairs right, near its last (at about 1520 on its clock) 20 minutes fast.
    EXPECT_NEAR(d.start_offset, -(d.start_minute - 600) / 16, 1);
    EXPECT_NEAR(d.end_offset, -(d.end_minute - 600) / 16, 1);
    EXPECT_LE(d.end_offset, -18);
    EXPECT_EQ(clock_note(v[0]).substr(0, 6), "clock ");
    EXPECT_NE(clock_note(v[0]).find(" fast at "), std::string::npos) << clock_note(v[0]);
    EXPECT_FALSE(v[1].clock_drift.has_value());
    for (std::size_t t = 0; t < v.size(); ++t)
      for (const LineVerdict& l : v[t].lines)
        EXPECT_EQ(verdict_reason(teams, static_cast<int>(t), l), "confirmed")
            << teams[t].call << " line " << l.line + 1;
  }
  {
    SCOPED_TRACE("a not-in-log line beside a time moved by the correction");
    auto teams = field_of_four(3, [](int m) { return m - 6; });
    teams[0].report->lines.push_back(judge_test::line("010 1110 RA1B 777001 888001"));
    teams[1].report->lines.push_back(judge_test::line("010 1123 RA1A 888001 666001"));
    auto v = match_contacts(teams, Options{});
    EXPECT_EQ(clock_note(v[0]), "clock 6 min slow (from 9 contacts)");
    EXPECT_EQ(
        verdict_reason(teams, 0, v[0].lines.back()),
        "not in log: RA1B logged RA1A 7 minutes off, at 1123 (1110 in yours, 1123 in RA1B's; RA1A's clock "
        "corrected by 6 min)");
  }
}

// Lines keyed with the hour not advanced (or advanced twice) at either end of a log are no drifting clock:
// they are credited with the time noted, as such lines amid the log are, and the clock is one offset.
// Rounds 25 minutes apart, so that no line moved by an hour lands on another with the same call.
TEST(JudgeClocks, AnHourKeyedWrongAtAnEndOfTheLogIsNoDrift) {
  const struct Case {
    const char* what;
    int from, to;  // the true minutes keyed wrong
    int by;
  } cases[] = {
      {"the last three rounds, the hour not advanced", 600 + 25 * 13, 24 * 60, -60},
      {"the first three rounds, the hour not advanced", 0, 600 + 25 * 3, -60},
      {"the last three rounds, the hour advanced twice", 600 + 25 * 13, 24 * 60, 60},
      {"amid the log", 600 + 25 * 6, 600 + 25 * 9, -60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto teams = field_of_four(
        16, [&](int m) { return m >= c.from && m < c.to ? m + c.by : m; }, 25);
    auto v = match_contacts(teams, Options{});
    EXPECT_FALSE(v[0].clock_drift.has_value());
    EXPECT_EQ(clock_note(v[0]), "clock right (from 48 contacts)");
    int noted = 0;
    for (std::size_t t = 0; t < v.size(); ++t) {
      EXPECT_FALSE(v[t].clock_drift.has_value()) << teams[t].call;
      for (const LineVerdict& l : v[t].lines) {
        const std::string reason = verdict_reason(teams, static_cast<int>(t), l);
        if (reason == "confirmed: time off by 60 minutes")
          ++noted;
        else
          EXPECT_EQ(reason, "confirmed") << teams[t].call << " line " << l.line + 1;
      }
    }
    EXPECT_EQ(noted, 18) << "nine lines of RA1A's and their other halves";
  }
}

}  // namespace
