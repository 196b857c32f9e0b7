// One export setup for every format, on the real binary: {format} and {ext} in the output, a file name
// of one format never taking another's, CSV's byte-order mark, Cabrillo's band designators read back by
// a strict Cabrillo 3.0 reader (and by tlf where it is installed), and the warning for times out of
// order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/report/cabrillo_reader.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::run_report;
using report_test::RunOptions;
using report_test::team;

const std::string kFixtures = LOGBOOK_SOURCE_DIR "/tests/report/fixtures/";

// The values the dated formats need, as a team's config file gives them.
const char* const kTeamConfig =
    "[export]\n"
    "date = 2024-01-15\n"
    "mode = CW\n"
    "band = 40m\n"
    "utc-offset = +03:00\n"
    "contest = RU-TEAM-CHAMP\n"
    "bom = true\n"
    "output = RK3A.{ext}\n";

class ExportSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    in_dir_.cwd = dir_;
    in_dir_.env["SOURCE_DATE_EPOCH"] = "1705406400";
    tmp_.put("RK3A.log",
             report_test::file_bytes(team({"001 0130 RK3B 000001 000001", "002 0133 UA9X 002001 001002",
                                           "003 0200 RK3C 014003 001003", "004 0201 R    000000 003004"},
                                          3)));
  }
  std::vector<std::string> entries(const std::string& sub = "") const { return tmp_.entries(sub); }
  report_test::TempDir tmp_;
  const fs::path& dir_ = tmp_.path();
  RunOptions in_dir_;
};

// One config file with output = RK3A.{ext}: each format goes to its own file, byte for byte the export to
// standard output (CSV with the byte-order mark the file asks for), and -o on the command line takes the
// placeholders too.
TEST_F(ExportSetup, OneConfigFileWritesEachFormatToItsOwnFile) {
  tmp_.put("logbook-report.ini", kTeamConfig);
  struct Case {
    const char* format;
    const char* file;
    std::string golden;
  } cases[] = {{"cabrillo", "RK3A.cbr", read_file(kFixtures + "rk3a-40m-cw.cbr")},
               {"csv", "RK3A.csv", "\xEF\xBB\xBF" + read_file(kFixtures + "rk3a.csv")}};
  for (const Case& c : cases) {
    report_test::Run r = run_report({"export", "--format", c.format, "RK3A.log"}, in_dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir_ / c.file), c.golden) << c.file;
  }
  report_test::Run r = run_report({"export", "--format", "adif", "RK3A.log"}, in_dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir_ / "RK3A.adi").find("<BAND:3>40m"), std::string::npos);
  r = run_report({"export", "--format", "csv", "-o", "out-{format}.{ext}", "RK3A.log"}, in_dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "out-csv.csv"), read_file(dir_ / "RK3A.csv"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"RK3A.adi", "RK3A.cbr", "RK3A.csv", "RK3A.log",
                                                 "logbook-report.ini", "out-csv.csv"}));
}

// A name that ends in another format's extension is refused before anything is read or written, naming
// both formats; the format's own extensions, and names no format claims, are taken.
TEST_F(ExportSetup, AFileNamedForOneFormatNeverTakesAnother) {
  tmp_.put("RK3A.cbr", "the Cabrillo log\n");
  const std::vector<std::string> dated = {"--date", "2024-01-15", "--mode",    "CW",
                                          "--band", "40m",        "--contest", "TEST"};
  struct Case {
    const char* format;
    const char* output;
    const char* named;  // the format the name belongs to; nullptr: taken
  } cases[] = {
      {"adif", "RK3A.cbr", "cabrillo"}, {"adif", "rk3a.LOG", "cabrillo"},  {"csv", "RK3A.cbr", "cabrillo"},
      {"cabrillo", "RK3A.adi", "adif"}, {"cabrillo", "RK3A.ADIF", "adif"}, {"cabrillo", "out.csv", "csv"},
      {"csv", "out.json", "json"},      {"adif", "x/../out.csv", "csv"},   {"cabrillo", "out.log", nullptr},
      {"adif", "out.adif", nullptr},    {"csv", "out.CSV", nullptr},       {"csv", "out.txt", nullptr},
      {"adif", "out", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", "--format", c.format, "-o", c.output, "RK3A.log"};
    if (std::string(c.format) != "csv") args.insert(args.begin() + 3, dated.begin(), dated.end());
    const std::vector<std::string> before = entries();
    report_test::Run r = run_report(args, in_dir_);
    if (c.named == nullptr) {
      EXPECT_EQ(r.status, 0) << c.output << ": " << r.err;
      EXPECT_TRUE(fs::exists(dir_ / c.output)) << c.output;
      fs::remove(dir_ / c.output);
      continue;
    }
    EXPECT_EQ(r.status, 2) << c.output;
    EXPECT_EQ(r.err.find("logbook-report: " + std::string(c.output) + ": the name of a " + c.named +
                         " file, and --format " + c.format + " was asked for; nothing written"),
              0u)
        << r.err;
    EXPECT_EQ(entries(), before) << c.output;
  }
  EXPECT_EQ(read_file(dir_ / "RK3A.cbr"), "the Cabrillo log\n");
  // A brace that is no placeholder is a mistake, not a part of the name.
  report_test::Run r = run_report({"export", "--format", "csv", "-o", "RK3A.{fmt}", "RK3A.log"}, in_dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      r.err,
      "logbook-report: --output RK3A.{fmt}: \"{fmt}\" is neither {format} nor {ext}; nothing written\n");
  // Its bytes, from the command line or a config file, reach the terminal written out.
  tmp_.put("logbook-report.ini", "[export]\noutput = R{\x1b]0;x\x07}\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--no-config", "export", "--format", "csv", "-o", "R{\x1b]0;x\x07}",
                                 "RK3A.log"},
        std::vector<std::string>{"export", "--format", "csv", "RK3A.log"}}) {
    r = run_report(args, in_dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--output R{\\x1b]0;x\\x07}: \"{\\x1b]0;x\\x07}\" is neither"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos) << r.err;
  }
}

TEST_F(ExportSetup, TheByteOrderMarkOnlyWhenAskedInExportsCsvAndTheJudgesResults) {
  report_test::Run plain = run_report({"export", "--format", "csv", "RK3A.log"}, in_dir_);
  report_test::Run marked = run_report({"export", "--format", "csv", "--bom", "RK3A.log"}, in_dir_);
  ASSERT_EQ(marked.status, 0) << marked.err;
  EXPECT_EQ(plain.out.rfind("file,team", 0), 0u);
  EXPECT_EQ(marked.out, "\xEF\xBB\xBF" + plain.out);
  // From the config file it is passed over for the formats that do not take it.
  tmp_.put("logbook-report.ini", kTeamConfig);
  report_test::Run r = run_report({"export", "--format", "cabrillo", "-o", "-", "RK3A.log"}, in_dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, read_file(kFixtures + "rk3a-40m-cw.cbr"));
  // The judge's results.csv takes it the same way.
  fs::create_directory(dir_ / "reports");
  fs::copy_file(dir_ / "RK3A.log", dir_ / "reports" / "RK3A.log");
  r = run_report({"judge", "--out", "plain", "reports"}, in_dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_report({"judge", "--bom", "--out", "marked", "reports"}, in_dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string plain_csv = read_file(dir_ / "plain" / "results.csv");
  EXPECT_EQ(plain_csv.rfind("place,", 0), 0u) << plain_csv;
  EXPECT_EQ(read_file(dir_ / "marked" / "results.csv"), "\xEF\xBB\xBF" + plain_csv);
}

// From 50 MHz up the frequency column holds the band's designator, whether --band or --freq gave the
// band; below it the kHz of --freq or the band's edge. Every log is read back by the strict reader.
TEST_F(ExportSetup, CabrilloWritesBandDesignatorsFrom50MHzUpAsTheStrictReaderTakesThem) {
  struct Case {
    std::vector<std::string> band;
    const char* freq;
    const char* category;
  } cases[] = {
      {{"--freq", "7012"}, "7012", "40M"},
      {{"--band", "160m"}, "1800", "160M"},
      {{"--freq", "28500"}, "28500", "10M"},
      {{"--freq", "50100"}, "50", "6M"},
      {{"--band", "6m"}, "50", "6M"},
      {{"--band", "4m"}, "70", "4M"},
      {{"--freq", "70200"}, "70", "4M"},
      {{"--freq", "144300"}, "144", "2M"},
      {{"--band", "1.25m"}, "222", "222"},
      {{"--freq", "432100"}, "432", "432"},
      {{"--band", "33cm"}, "902", "902"},
      {{"--freq", "1296200"}, "1.2G", "1.2G"},
      {{"--band", "13cm"}, "2.3G", "2.3G"},
      {{"--freq", "10368100"}, "10G", "10G"},
      {{"--band", "1.25cm"}, "24G", "24G"},
      {{"--freq", "122250000"}, "122G", "122G"},
      {{"--freq", "241000000"}, "241G", "241G"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", "--format", "cabrillo",  "--date",       "2024-01-15",
                                     "--mode", "CW",       "--contest", "RU-TEAM-CHAMP"};
    args.insert(args.end(), c.band.begin(), c.band.end());
    args.push_back("RK3A.log");
    report_test::Run r = run_report(args, in_dir_);
    ASSERT_EQ(r.status, 0) << c.band[1] << ": " << r.err;
    report_test::CabrilloLog log = report_test::read_cabrillo(r.out);
    EXPECT_EQ(log.faults, std::vector<std::string>{}) << c.band[1];
    EXPECT_EQ(log.tag("CATEGORY-BAND"), c.category) << c.band[1];
    ASSERT_EQ(log.qsos.size(), 3u) << c.band[1];
    for (const report_test::CabrilloQso& q : log.qsos) EXPECT_EQ(q.freq, c.freq) << c.band[1];
    EXPECT_EQ(log.qsos[1].call, "UA9X");
    EXPECT_EQ(log.qsos[1].received, "002001");
    EXPECT_EQ(log.qsos[1].date, "2024-01-15");
  }
  // The reader is strict: a frequency where the designator belongs, and a column run over, are faults.
  report_test::CabrilloLog bad = report_test::read_cabrillo(
      "START-OF-LOG: 3.0\r\nCATEGORY-BAND: 2m\r\n"
      "QSO: 144300 CW 2024-01-15 0130 RK3A          000001 RK3B          000001\r\nEND-OF-LOG:\r\n");
  auto found = [&](const std::string& part) {
    return std::any_of(bad.faults.begin(), bad.faults.end(),
                       [&](const std::string& f) { return f.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(found("line 2: CATEGORY-BAND: 2m is not in the list")) << ::testing::PrintToString(bad.faults);
  EXPECT_TRUE(found("line 3: the column ending at 10 runs on")) << ::testing::PrintToString(bad.faults);
}

// tlf, another contest logger, reads the Cabrillo log back where it is installed with its import.
TEST_F(ExportSetup, TlfImportsTheCabrilloLog) {
  if (std::system("command -v tlf >/dev/null 2>&1") != 0) GTEST_SKIP() << "tlf is not installed";
  if (std::system("tlf --help 2>&1 | grep -q -- --import") != 0)
    GTEST_SKIP() << "this tlf has no --import (it came after tlf 1.4.1)";
  report_test::Run r =
      run_report({"export", "--format", "cabrillo", "--date", "2024-01-15", "--mode", "CW", "--freq",
                  "144300", "--contest", "RU-TEAM-CHAMP", "-o", "RK3A.cbr", "RK3A.log"},
                 in_dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  // tlf reads CALL.cbr in the columns a cabrillo.fmt names, and writes IMPORT_ and its log file's name.
  tmp_.put("cabrillo.fmt",
           "[LOGBOOK]\nQSO=FREQ,5;MODE,2;DATE,10;TIME,4;MYCALL,13;EXC_S,6;HISCALL,13;EXCH,6\n");
  tmp_.put("logcfg.dat", "CALL=RK3A\nLOGFILE=rk3a.log\nCABRILLO=LOGBOOK\nCONTEST=qso\n");
  const std::string run = "cd '" + dir_.string() + "' && timeout 30 tlf --import </dev/null >/dev/null 2>&1";
  ASSERT_EQ(WEXITSTATUS(std::system(run.c_str())), 0);
  const std::string imported = read_file(dir_ / "IMPORT_rk3a.log");
  for (const char* word : {"RK3B", "UA9X", "002001", "RK3C", "014003", "15-Jan-24"})
    EXPECT_NE(imported.find(word), std::string::npos) << word << " in\n" << imported;
}

// A contact line whose time is earlier than the line before's is named on standard error; the log keeps
// its order, and the export its exit status.
TEST_F(ExportSetup, TimesOutOfOrderAreNamedAndTheLogsOrderKept) {
  tmp_.put("late.log",
           report_test::file_bytes(team({"001 1200 RK3B 000001 000001", "002 1210 UA9X 002001 001002",
                                         "003 1203 RK3C 014003 001003"})));
  report_test::Run r = run_report({"export", "--format", "cabrillo", "--date", "2024-01-15", "--mode", "CW",
                                   "--band", "40m", "--contest", "RU-TEAM-CHAMP", "late.log"},
                                  in_dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "logbook-report: late.log: line 3: Time 1203 is earlier than 1210 on the line before; written in "
            "the log's order (warning)\n");
  report_test::CabrilloLog log = report_test::read_cabrillo(r.out);
  ASSERT_EQ(log.qsos.size(), 3u);
  EXPECT_EQ(log.qsos[1].time, "1210");
  EXPECT_EQ(log.qsos[2].time, "1203");
  EXPECT_EQ(log.qsos[2].sent, "001003");

  // The order is that of the QSO lines written: a keyword line or the empty line, left out, neither
  // hides a contact out of order nor puts one out of order.
  tmp_.put("keywords.log",
           report_test::file_bytes(team({"001 1200 RK3B 000001 000001", "002 1300 ZEBU 000000 000000",
                                         "003 1210 UA9X 002001 001002", "004 1100 DUP3 000000 000000",
                                         "005 1205 RK3C 014003 001003", "006 1000 R    000000 003004"})));
  r = run_report({"export", "--format", "cabrillo", "--date", "2024-01-15", "--mode", "CW", "--band", "40m",
                  "--contest", "RU-TEAM-CHAMP", "keywords.log"},
                 in_dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.err,
      "logbook-report: keywords.log: line 5: Time 1205 is earlier than 1210 on the line before; written "
      "in the log's order (warning)\n"
      "logbook-report: keywords.log: 3 lines left out, no contact (1 empty line, 2 keyword lines)\n");
  log = report_test::read_cabrillo(r.out);
  ASSERT_EQ(log.qsos.size(), 3u);
  EXPECT_EQ(log.qsos[2].time, "1205");
}

}  // namespace

namespace {

// The example config files the package ships are taken as they stand: the team's gives each format its
// file, the judges' a run of the judge.
TEST_F(ExportSetup, TheShippedExamplesAreTakenAsTheyStand) {
  const std::string examples = LOGBOOK_SOURCE_DIR "/packaging/examples/";
  tmp_.put("logbook-report.ini", read_file(examples + "team/logbook-report.ini"));
  for (const char* format : {"cabrillo", "adif", "csv"}) {
    report_test::Run r = run_report({"export", "--format", format, "RK3A.log"}, in_dir_);
    EXPECT_EQ(r.status, 0) << format << ": " << r.err;
  }
  report_test::Run r = run_report({"export", "RK3A.log"}, in_dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(report_test::read_cabrillo(read_file(dir_ / "RK3A.cbr")).faults, std::vector<std::string>{});
  EXPECT_EQ(read_file(dir_ / "RK3A.csv")
                .rfind("\xEF\xBB\xBF"
                       "file,team",
                       0),
            0u);
  EXPECT_NE(read_file(dir_ / "RK3A.adi").find("<EOR>"), std::string::npos);
  r = run_report({"check", "RK3A.log"}, in_dir_);
  EXPECT_NE(r.status, 2) << r.err;

  tmp_.put("logbook-report.ini", read_file(examples + "judges/logbook-report.ini"));
  fs::create_directory(dir_ / "reports");
  fs::copy_file(dir_ / "RK3A.log", dir_ / "reports" / "RK3A.log");
  r = run_report({"judge", "reports"}, in_dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir_ / "results" / "results.txt").find("Командный чемпионат"), std::string::npos);
}

}  // namespace
