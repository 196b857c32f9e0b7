// The judge takes Cabrillo logs beside report files: a simulated contest in which every third team sends
// its log as Cabrillo gives the results of the same contest sent as report files; an imported line that
// did not fit is an invalid line with the importer's reason, and the UBN report names the log as Cabrillo.
#include <gtest/gtest.h>

#include <filesystem>

#include "logfile/codec.h"
#include "logfile/key.h"
#include "report/export/cabrillo.h"
#include "report/export/contacts.h"
#include "report/judge/columns.h"
#include "report/judge/csv.h"
#include "report/judge/inputs.h"
#include "report/judge/score.h"
#include "report/judge/ubn.h"
#include "tests/report/contest_sim.h"
#include "tests/report/report_builder.h"

namespace {

using namespace report::judge;

// The fields of RFC 4180 rows.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        rows.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        rows.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else if (c != '\r') {
      rows.back().back() += c;
    }
  }
  rows.pop_back();
  return rows;
}

std::string cabrillo_of(const logfile::Report& r) {
  report::ExportSettings s;
  s.date = *report::parse_date("2027-01-02");
  s.band = report::parse_band("80m");
  s.contest = "RU-TEAM";
  report::ExportLog log = report::export_log(r, s.date, 0);
  return log.error.empty() ? report::cabrillo(r, log, s) : std::string();
}

TEST(JudgeCabrillo, AThirdOfTheTeamsSendingCabrilloGetTheResultsOfTheirReportFiles) {
  const logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    contest_sim::Setup setup;
    setup.stations = 60;
    setup.ghosts = 2;
    setup.seed = seed;
    contest_sim::Contest contest = contest_sim::simulate(setup);
    contest_sim::Faulted faulted = contest_sim::inject(contest, setup.stations, contest_sim::Faults{}, seed);
    report_test::TempDir as_reports, mixed;
    int cabrillo_teams = 0, eligible = 0;
    for (std::size_t s = 0; s < contest.calls.size(); ++s) {
      if (!faulted.sends[s] || static_cast<int>(s) == faulted.other_key) continue;
      logfile::Report r = contest_sim::report_of(contest.calls[s], faulted.copies[s].lines, 100, 1);
      const std::string bytes = logfile::encode(r, key).bytes;
      report_test::write_file(as_reports.path() / (contest.calls[s] + ".log"), bytes);
      // Every third team whose log export writes (not one with a contact of no valid time) sends Cabrillo.
      std::string cbr = cabrillo_of(r);
      if (!cbr.empty() && eligible++ % 3 == 0) {
        report_test::write_file(mixed.path() / (contest.calls[s] + ".cbr"), cbr);
        ++cabrillo_teams;
      } else {
        report_test::write_file(mixed.path() / (contest.calls[s] + ".log"), bytes);
      }
    }
    ASSERT_GE(cabrillo_teams, eligible / 3);

    auto results = [&](const report_test::TempDir& dir, std::vector<Team>& teams) {
      teams = read_teams(report_paths({dir.path().string()}).files, key, nullptr);
      return results_csv(teams, judge(teams, Options{}));
    };
    std::vector<Team> report_teams, mixed_teams;
    auto want = csv_rows(results(as_reports, report_teams));
    auto got = csv_rows(results(mixed, mixed_teams));
    ASSERT_EQ(got.size(), want.size());
    int cabrillo_rows = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].size(), want[i].size());
      // The files lie in two directories: their names alone are compared.
      want[i][kColumns] = std::filesystem::path(want[i][kColumns]).filename().string();
      std::string& file = got[i][kColumns];
      file = std::filesystem::path(file).filename().string();
      if (file.size() > 4 && file.substr(file.size() - 4) == ".cbr") {
        ++cabrillo_rows;
        // What Cabrillo does not carry: the members' names beyond NAME's transliteration, the position.
        file.replace(file.size() - 4, 4, ".log");
        got[i][kMembers] = want[i][kMembers];
        got[i][kPosition] = want[i][kPosition];
      }
      EXPECT_EQ(got[i], want[i]) << "row " << i;
    }
    EXPECT_EQ(cabrillo_rows, cabrillo_teams);
  }
}

TEST(JudgeCabrillo, ALineThatDidNotFitIsInvalidWithTheImportersReason) {
  const logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  report_test::TempDir dir;
  // RK3A's log came from another program (its file named .log), RA1A keyed its own.
  report_test::write_file(dir.path() / "rk3a.log",
                          "START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\nCLAIMED-SCORE: 2\r\n"
                          "QSO: 3500 CW 2027-01-02 1000 RK3A 000001 RA1A 000001\r\n"
                          "QSO: 3500 CW 2027-01-02 1003 RK3A 001002 UA3ABC 000005\r\n"
                          "END-OF-LOG:\r\n");
  report_test::write_file(
      dir.path() / "RA1A.log",
      logfile::encode(
          contest_sim::report_of("RA1A", {contest_sim::make_line(1, 600, "RK3A", "000001", "000001")}, 1, 1),
          key)
          .bytes);
  std::vector<Team> teams = read_teams(report_paths({dir.path().string()}).files, key, nullptr);
  ASSERT_EQ(teams.size(), 2u);
  const int rk3a = teams[0].call == "RK3A" ? 0 : 1;
  ASSERT_TRUE(teams[rk3a].checked()) << teams[rk3a].reason;
  Results r = judge(teams, Options{});
  ASSERT_EQ(r.teams[rk3a].lines.size(), 2u);
  EXPECT_EQ(r.teams[rk3a].lines[0].verdict, Verdict::confirmed);
  EXPECT_EQ(r.teams[rk3a].lines[1].verdict, Verdict::invalid);
  const std::string ubn = ubn_text(teams, r, rk3a, Options{});
  EXPECT_EQ(ubn.substr(0, ubn.find('\n')),
            "UBN report of RK3A (" + (dir.path() / "rk3a.log").string() + ", a Cabrillo log)");
  EXPECT_NE(ubn.find("Call \"UA3ABC\" does not fit the log's 4-character Call field"), std::string::npos)
      << ubn;

  // A Cabrillo log that cannot be read is not checked, with the importer's reason.
  report_test::write_file(dir.path() / "RA1A.log", "START-OF-LOG: 3.0\nCALLSIGN: RA1A\n");
  teams = read_teams(report_paths({dir.path().string()}).files, key, nullptr);
  const int ra1a = teams[0].call == "RA1A" ? 0 : 1;
  EXPECT_FALSE(teams[ra1a].checked());
  EXPECT_EQ(teams[ra1a].reason,
            "a Cabrillo log that cannot be read: no END-OF-LOG: line after line 2: the "
            "file may have been cut short");
}

}  // namespace
