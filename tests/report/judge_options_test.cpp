// The judge's pairing options end to end: the real binary on report files of a small contest where one
// team's clock runs 12 minutes slow, read back from the UBN reports it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/report/contest_sim.h"
#include "tests/report/judge_fixture.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Six stations of 40 contacts; station 0's clock 12 minutes slow, and one of its partners miscopied the
// received number of a contact with it. Returns that partner's call and the line.
std::pair<std::string, std::string> write_contest(const fs::path& dir) {
  contest_sim::Setup setup;
  setup.stations = 6;
  setup.lines = 40;
  contest_sim::Contest c = contest_sim::simulate(setup);
  for (logfile::Line& l : c.logs[0])
    contest_sim::set_field(l, 1, contest_sim::hhmm(contest_sim::minute_of(l) - 12));
  const contest_sim::Qso& q =
      *std::find_if(c.qsos.begin(), c.qsos.end(), [](const contest_sim::Qso& x) { return x.a == 0; });
  logfile::Line& miscopied = c.logs[q.b][q.line_b];
  char& digit = miscopied.text[logfile::kFieldStart[3] + 5];
  digit = digit == '9' ? '0' : '9';
  for (int s = 0; s < setup.stations; ++s)
    report_test::write_file(dir / (c.calls[s] + ".log"),
                            report_test::file_bytes(contest_sim::report_of(c.calls[s], c.logs[s], 40, 1),
                                                    report_test::builtin_key()));
  return {c.calls[q.b], std::string(miscopied.text.data(), miscopied.text.size())};
}

report_test::Run judge(const fs::path& dir, std::vector<std::string> args) {
  std::vector<std::string> a = {"judge", "--out", (dir / "results").string()};
  a.insert(a.end(), args.begin(), args.end());
  a.push_back((dir / "in").string());
  return report_test::run_report(a);
}

TEST(JudgeOptions, ClockCorrectionPairsAContactThroughASlowClockAndOffLeavesItNotInLog) {
  report_test::TempDir tmp;
  fs::create_directory(tmp.path() / "in");
  auto [call, line] = write_contest(tmp.path() / "in");
  struct Case {
    std::vector<std::string> args;
    const char* reason;  // of the miscopied line, in its team's UBN report
  };
  const std::vector<Case> cases = {
      {{}, "wrong received exchange"},
      {{"--clock-correction", "on"}, "wrong received exchange"},
      {{"--clock-correction", "off"}, "not in log"},
      {{"--clock-min-pairs", "1000"}, "not in log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "defaults" : c.args[0] + " " + c.args[1]);
    report_test::Run r = judge(tmp.path(), c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string ubn = read(tmp.path() / "results" / "ubn" / (call + ".txt"));
    std::size_t at = ubn.find(line);
    ASSERT_NE(at, std::string::npos) << ubn;
    std::string rest = ubn.substr(at, ubn.find('\n', at) - at);
    EXPECT_NE(rest.find(c.reason), std::string::npos) << rest;
  }
}

TEST(JudgeOptions, ValuesOutOfRangeAreUsageErrors) {
  report_test::TempDir tmp;
  fs::create_directory(tmp.path() / "in");
  write_contest(tmp.path() / "in");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--clock-correction", "maybe"},
                                             {"--exchange-window", "1441"},
                                             {"--exchange-window", "-1"},
                                             {"--clock-min-pairs", "0"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    report_test::Run r = judge(tmp.path(), args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(tmp.path() / "results"));
  }
}

}  // namespace
