// logbook-report import end to end: the real binary on real files, its exit statuses, messages and the
// report it writes, read back by check as the program's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/report/keyed_team.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::run_report;

const std::vector<std::string> kLines = {"001 0901 UA3A 101001 001001", "002 0903 R3AB 201001 001002",
                                         "003 0910 UA3A 101002 001003", "004 2359 RK3B 401001 001004"};

class ImportCommand : public ::testing::Test {
 protected:
  void SetUp() override { in_dir_.cwd = dir_.string(); }
  report_test::Run run(std::vector<std::string> args) { return run_report(args, in_dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  report_test::TempDir tmp_;
  const fs::path& dir_ = tmp_.path();
  report_test::RunOptions in_dir_;
};

// export then import: the same report file, byte for byte, and check's findings word for word.
TEST_F(ImportCommand, ExportThenImportGivesTheSameReportFile) {
  const std::string original = report_test::file_bytes(report_test::keyed_team(kLines, "4  ", "R3A "));
  tmp_.put("orig.log", original);
  report_test::Run cbr = run({"export", "--format", "cabrillo", "--date", "2027-01-02", "--mode", "CW",
                              "--band", "40m", "--contest", "RU-TEAM", "-o", "r3a.cbr", "orig.log"});
  ASSERT_EQ(cbr.status, 0) << cbr.err;
  report_test::Run imp = run({"import", "r3a.cbr"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.err, "logbook-report: R3A.log: 4 contacts from the Cabrillo log r3a.cbr\n");
  EXPECT_EQ(read_file(dir_ / "R3A.log"), original);  // the name logbook gives call sign R3A
  report_test::Run check_orig = run({"check", "orig.log"});
  report_test::Run check_imported = run({"check", "R3A.log"});
  EXPECT_EQ(check_orig.status, check_imported.status);
  std::string want = check_orig.out;
  for (std::size_t at; (at = want.find("orig.log")) != std::string::npos;) want.replace(at, 8, "R3A.log");
  EXPECT_EQ(check_imported.out, want);

  report_test::Run adi = run({"export", "--format", "adif", "--date", "2027-01-02", "--mode", "CW", "--band",
                              "40m", "-o", "r3a.adi", "orig.log"});
  ASSERT_EQ(adi.status, 0) << adi.err;
  report_test::Run from_adif = run({"import", "--format", "adif", "-o", "adif.log", "r3a.adi"});
  ASSERT_EQ(from_adif.status, 0) << from_adif.err;
  logfile::Decoded d = logfile::decode(read_file(dir_ / "adif.log"), report_test::builtin_key());
  logfile::Decoded o = logfile::decode(original, report_test::builtin_key());
  ASSERT_EQ(d.report.lines.size(), o.report.lines.size());
  for (std::size_t i = 0; i < d.report.lines.size(); ++i)
    EXPECT_EQ(d.report.lines[i].view(), o.report.lines[i].view());
  EXPECT_EQ(d.report.call, o.report.call);
}

TEST_F(ImportCommand, AnExistingOutputIsReplacedOnlyWithForce) {
  tmp_.put("in.cbr", read_file(LOGBOOK_SOURCE_DIR "/tests/fixtures/import/rk3a-by-hand.cbr"));
  tmp_.put("RK3A.log", "the team's own log");
  chmod(path("RK3A.log").c_str(), 0640);
  report_test::Run kept = run({"import", "in.cbr"});
  EXPECT_EQ(kept.status, 2);
  EXPECT_NE(kept.err.find("logbook-report: RK3A.log: exists already (--force replaces it); nothing written"),
            std::string::npos)
      << kept.err;
  EXPECT_EQ(read_file(dir_ / "RK3A.log"), "the team's own log");
  report_test::Run forced = run({"import", "--force", "in.cbr"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // The ignored lines are listed: the template's heading and the X-QSO: line.
  EXPECT_NE(forced.err.find("in.cbr:16: ignored: not a line"), std::string::npos) << forced.err;
  EXPECT_NE(forced.err.find("in.cbr:19: ignored: X-QSO:"), std::string::npos) << forced.err;
  struct stat st {};
  ASSERT_EQ(stat(path("RK3A.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(logfile::decode(read_file(dir_ / "RK3A.log"), report_test::builtin_key()).report.lines.size(),
            4u);
  EXPECT_EQ(std::vector<std::string>({"RK3A.log", "in.cbr"}).size(),
            static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())));
}

TEST_F(ImportCommand, LinesThatDoNotFitStopTheImportUnlessSkipped) {
  tmp_.put("bad.cbr",
           "START-OF-LOG: 3.0\nCALLSIGN: RK3A\n"
           "QSO: 7000 CW 2027-01-02 0901 RK3A 001001 UA3A 101001\n"
           "QSO: 7000 CW 2027-01-02 0902 RK3A 001002 UA3ABC 201001\n"
           "QSO: 7000 CW 2027-01-02 RK3A 001003 R3AB 201001\n"
           "QSO: 7000 CW 2027-01-03 0903 RK3A 001004 R3AB 20100\n"
           "QSO: 7000 CW 2027-01-03 0904 RK3A 001005 UA3A 101002\nEND-OF-LOG:\n");
  report_test::Run refused = run({"import", "bad.cbr"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(
      refused.err,
      "logbook-report: bad.cbr:4: refused: Call \"UA3ABC\" does not fit the log's 4-character Call field\n"
      "logbook-report: bad.cbr:5: refused: no time (HHMM, UTC) after the date: \"RK3A\" stands there\n"
      "logbook-report: bad.cbr:6: refused: received exchange \"20100\" is not 6 digits\n"
      "logbook-report: bad.cbr: 3 lines that a report cannot hold as written; nothing written "
      "(--skip-bad writes the rest)\n");
  EXPECT_FALSE(fs::exists(dir_ / "RK3A.log"));

  report_test::Run skipped = run({"import", "--skip-bad", "bad.cbr"});
  EXPECT_EQ(skipped.status, 0) << skipped.err;
  EXPECT_NE(skipped.err.find("bad.cbr:4: skipped: Call"), std::string::npos) << skipped.err;
  EXPECT_NE(skipped.err.find("RK3A.log: 2 contacts on 2 UTC days"), std::string::npos) << skipped.err;
  logfile::Decoded d = logfile::decode(read_file(dir_ / "RK3A.log"), report_test::builtin_key());
  ASSERT_EQ(d.report.lines.size(), 2u);
  EXPECT_EQ(d.report.lines[1].view(), "002 0904 UA3A 101002 001005");
  // The log keeps no date: check's dupe rule reads the two UA3A contacts three minutes apart.
  report_test::Run check = run({"check", "RK3A.log"});
  EXPECT_NE(check.out.find("RK3A.log:2: warning: dupe"), std::string::npos) << check.out;
}

TEST_F(ImportCommand, StandardInputAndOutputAndTheErrorsOfTheFile) {
  const std::string fixture = LOGBOOK_SOURCE_DIR "/tests/fixtures/import/rk3a-by-hand.adi";
  in_dir_.stdin_path = fixture;
  report_test::Run piped = run({"import", "-", "-o", "-"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  logfile::Decoded d = logfile::decode(piped.out, report_test::builtin_key());
  EXPECT_EQ(d.report.lines.size(), 4u);
  EXPECT_NE(piped.err.find("standard output: 4 contacts on 2 UTC days"), std::string::npos) << piped.err;
  EXPECT_NE(piped.err.find("from the ADIF log standard input"), std::string::npos) << piped.err;
  in_dir_.stdin_path = "/dev/null";

  std::string many = "START-OF-LOG: 3.0\nCALLSIGN: RK3A\n";
  for (int i = 0; i < 401; ++i) many += "QSO: 7000 CW 2027-01-02 1000 RK3A 001001 UA3A 101001\n";
  tmp_.put("many.cbr", many + "END-OF-LOG:\n");
  tmp_.put("text.txt", "hello\n");
  tmp_.put("one.cbr", "START-OF-LOG: 3.0\nCALLSIGN: RK3A\nEND-OF-LOG:\n");
  tmp_.put("team.log", report_test::file_bytes(report_test::keyed_team(kLines)));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"import", "many.cbr"},
       1,
       "logbook-report: many.cbr: 401 contacts, more than the 400 a log holds; nothing written\n"},
      {{"import", "missing.cbr"}, 2, "logbook-report: missing.cbr: No such file or directory\n"},
      {{"import", "text.txt"}, 2, "logbook-report: text.txt: neither a Cabrillo log"},
      {{"import", "team.log"}, 2, "logbook-report: team.log: neither a Cabrillo log"},
      {{"import", "--format", "adif", "many.cbr"},
       2,
       "logbook-report: many.cbr: no ADIF field (<NAME:LENGTH>value) in it; nothing written\n"},
      {{"import", "--format", "csv", "many.cbr"}, 2, "logbook-report: --format: csv not in"},
      {{"import", "-o", "one.cbr", "one.cbr"},
       2,
       "logbook-report: one.cbr: is the file imported; nothing written\n"},
  };
  for (const Case& c : cases) {
    report_test::Run r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "RK3A.log"));
}

}  // namespace
