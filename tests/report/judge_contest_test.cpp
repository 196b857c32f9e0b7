// Simulated contests: stations work each other with the relay exchange, known faults are injected into
// copies of their true logs, each copy is written as a report file with the codec and read back as the
// command reads a directory, and the judge's class for every line is compared with the injected truth, over
// several seeds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "logfile/codec.h"
#include "logfile/key.h"
#include "report/judge/inputs.h"
#include "report/judge/reasons.h"
#include "report/judge/score.h"
#include "tests/report/contest_sim.h"
#include "tests/report/report_builder.h"

namespace {

using namespace report::judge;

// The teams with every call sign of the contest replaced by another of them (the list reversed), in the
// team call and in every line's Call: a judge that hangs on how the call signs sort judges them otherwise.
std::vector<Team> renamed(const std::vector<Team>& teams, const std::vector<std::string>& calls) {
  auto other = [&](const std::string& call) {
    auto it = std::find(calls.begin(), calls.end(), call);
    return it == calls.end() ? call : calls[calls.size() - 1 - static_cast<std::size_t>(it - calls.begin())];
  };
  std::vector<Team> out = teams;
  for (Team& t : out) {
    t.call = other(t.call);
    if (!t.checked()) continue;
    for (logfile::Line& l : t.report->lines)
      if (logfile::is_contact(l))
        contest_sim::set_field(l, 2, (other(contest_sim::field(l, 2)) + "    ").substr(0, 4));
  }
  return out;
}

TEST(JudgeContest, EveryInjectedFaultIsFoundAsItsClassAndNoConfirmedContactIsMisjudged) {
  const logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  const logfile::Key other = logfile::key_of("QwErTyUi");
  ASSERT_LT(logfile::key_fault(other), 0);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    contest_sim::Setup setup;
    setup.stations = 140;  // enough for every fault on stations of its own
    setup.ghosts = 2;
    setup.seed = seed;
    contest_sim::Contest contest = contest_sim::simulate(setup);
    contest_sim::Faults faults;
    if (seed % 2 == 0) faults.shift_minutes = 12 * 60;  // 22:00 to 04:00: across midnight
    contest_sim::Faulted faulted = contest_sim::inject(contest, setup.stations, faults, seed);
    ASSERT_EQ(faulted.injected, 19 * 2 + 5 + 1 + 1)
        << "every fault found a contact to go on: " << testing::PrintToString(faulted.per_kind);

    report_test::TempDir dir;
    for (std::size_t s = 0; s < contest.calls.size(); ++s) {
      if (!faulted.sends[s]) continue;
      auto encoded =
          logfile::encode(contest_sim::report_of(contest.calls[s], faulted.copies[s].lines, 100, 1),
                          static_cast<int>(s) == faulted.other_key ? other : key);
      ASSERT_LT(encoded.bad_line, 0);
      report_test::write_file(dir.path() / (contest.calls[s] + ".log"), encoded.bytes);
    }
    std::vector<Team> teams = read_teams(report_paths({dir.path().string()}).files, key, nullptr);
    ASSERT_EQ(teams.size(),
              static_cast<std::size_t>(std::count(faulted.sends.begin(), faulted.sends.end(), true)));
    std::vector<int> station_of;
    for (const Team& t : teams)
      station_of.push_back(static_cast<int>(std::find(contest.calls.begin(), contest.calls.end(), t.call) -
                                            contest.calls.begin()));
    Results r = judge(teams, Options{});

    int faults_found = 0;
    for (std::size_t t = 0; t < teams.size(); ++t) {
      int s = station_of[t];
      ASSERT_LT(s, static_cast<int>(contest.calls.size()));
      if (s == faulted.other_key) {
        EXPECT_EQ(teams[t].reason, "written with another key");
        continue;
      }
      const auto& expected = faulted.copies[s].expected;
      const auto& got = r.teams[t].lines;
      std::size_t k = 0;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const contest_sim::Expected& e = expected[i];
        if (!e.contact) {
          EXPECT_TRUE(k == got.size() || got[k].line != static_cast<int>(i))
              << "the empty line is no contact";
          ++faults_found;
          continue;
        }
        ASSERT_LT(k, got.size());
        const LineVerdict& v = got[k++];
        SCOPED_TRACE(contest.calls[s] + " line " + std::to_string(i + 1) + " (" + e.fault +
                     "): " + verdict_reason(teams, static_cast<int>(t), v) + " [" +
                     line_text(teams[t].report->lines[v.line]) + " / " +
                     (v.other.line >= 0 ? line_text(teams[v.other.team].report->lines[v.other.line]) : "") +
                     "]");
        ASSERT_EQ(v.line, static_cast<int>(i));
        EXPECT_EQ(v.verdict, e.verdict);
        EXPECT_EQ(v.unique, e.unique);
        if (e.worked >= 0) {
          EXPECT_EQ(teams[v.other.team].call, contest.calls[e.worked]);
        }
        if (e.minutes_off >= 0) {
          EXPECT_NEAR(v.minutes_off, e.minutes_off, 1) << "on the clock-corrected times";
        }
        if (!e.fault.empty() && v.verdict == e.verdict) ++faults_found;
      }
      EXPECT_EQ(k, got.size());

      // Every clock found within a minute, and every clock off by 2 minutes or more found.
      SCOPED_TRACE(contest.calls[s] + "'s clock");
      const std::optional<int>& clock = r.teams[t].clock_offset;
      if (std::abs(faulted.clock_error[s]) >= 2) {
        ASSERT_TRUE(clock.has_value());
        EXPECT_GE(r.teams[t].clock_pairs, Options{}.clock_min_pairs);
      }
      if (s == faulted.drift_station) {
        // The offset at the first pair and at the last, each at its line.
        ASSERT_TRUE(r.teams[t].clock_drift.has_value());
        const ClockDrift& d = *r.teams[t].clock_drift;
        auto offset_at = [&](int minute) {
          for (std::size_t i = 0; i < faulted.copies[s].lines.size(); ++i)
            if (contest_sim::minute_of(faulted.copies[s].lines[i]) == minute) return faulted.drift_offsets[i];
          ADD_FAILURE() << "no line at " << minute;
          return 0;
        };
        EXPECT_NEAR(d.start_offset, offset_at(d.start_minute), 1);
        EXPECT_NEAR(d.end_offset, offset_at(d.end_minute), 1);
        EXPECT_GE(std::abs(d.end_offset - d.start_offset), 10) << "a drift over hours";
      } else if (clock) {
        EXPECT_FALSE(r.teams[t].clock_drift.has_value());
        EXPECT_NEAR(*clock, faulted.clock_offset[s], 1);
      }
    }
    EXPECT_GE(faults_found, faulted.injected);

    // The same classes, partners and clocks with every call sign renamed.
    Results again = judge(renamed(teams, contest.calls), Options{});
    for (std::size_t t = 0; t < teams.size(); ++t) {
      SCOPED_TRACE(teams[t].call + " renamed");
      ASSERT_EQ(again.teams[t].lines.size(), r.teams[t].lines.size());
      for (std::size_t i = 0; i < r.teams[t].lines.size(); ++i) {
        const LineVerdict &a = again.teams[t].lines[i], &b = r.teams[t].lines[i];
        EXPECT_EQ(a.verdict, b.verdict) << "line " << b.line + 1;
        EXPECT_EQ(a.other.team, b.other.team) << "line " << b.line + 1;
        EXPECT_EQ(a.other.line, b.other.line) << "line " << b.line + 1;
      }
      EXPECT_EQ(again.teams[t].clock_offset, r.teams[t].clock_offset);
    }
  }
}

}  // namespace
