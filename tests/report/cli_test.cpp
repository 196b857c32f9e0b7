// The real logbook-report binary on real files: exit statuses, the one line on standard error for each
// file that cannot be decoded while the others are still processed, the key taken as logbook takes it,
// outputs that are whole or not there at all, and usage errors with CLI11's message and status 2.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::run_report;
using report_test::RunOptions;
using report_test::team;

const std::string kFixtures = LOGBOOK_SOURCE_DIR "/tests/report/fixtures/";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    in_dir_.cwd = dir_;
    // The export fixture: three contacts kept at UTC+3 and the empty line.
    put("RK3A.log",
        report_test::file_bytes(team({"001 0130 RK3B 000001 000001", "002 0133 UA9X 002001 001002",
                                      "003 0200 RK3C 014003 001003", "004 0201 R    000000 003004"},
                                     3)));
    put("good.log",
        report_test::file_bytes(team({"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001002"})));
    put("faulty.log",
        report_test::file_bytes(team({"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 009002"})));
  }
  void put(const std::string& name, const std::string& bytes) { tmp_.put(name, bytes); }
  std::vector<std::string> entries(const std::string& sub = "") const { return tmp_.entries(sub); }
  report_test::TempDir tmp_;
  const fs::path& dir_ = tmp_.path();
  RunOptions in_dir_;
};

TEST_F(Cli, EverySubcommandHasItsHelpAndTheVersion) {
  for (std::string sub : {"", "show", "check", "export", "judge", "help"}) {
    std::vector<std::string> args;
    if (!sub.empty()) args.push_back(sub);
    args.push_back("--help");
    report_test::Run r = run_report(args);
    EXPECT_EQ(r.status, 0) << sub;
    EXPECT_NE(r.out.find("Usage: logbook-report" + (sub.empty() ? "" : " " + sub)), std::string::npos)
        << r.out;
    for (const std::string& l : lines_of(r.out)) EXPECT_LE(l.size(), 80u) << l;
    args.back() = "--version";
    r = run_report(args);
    EXPECT_EQ(r.status, 0) << sub;
    EXPECT_EQ(r.out, std::string("logbook-report ") + LOGBOOK_VERSION + "\n") << sub;
  }
}

// The command line's manners: each usage error is one line on standard error that begins with
// "logbook-report: " (then a pointer to the help), with exit status 2 and nothing on standard output.
TEST_F(Cli, UsageErrorsAreOneLineNamingTheProgramAndHelpIsACommand) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* first_line;  // of standard error for status 2, else of standard output; a prefix
  } cases[] = {
      {{}, 2, "logbook-report: a command is required: show, check, export, import, judge, serve or help"},
      {{"shwo", "good.log"}, 2, "logbook-report: unknown command 'shwo' (did you mean 'show'?)"},
      {{"chekc", "good.log"}, 2, "logbook-report: unknown command 'chekc' (did you mean 'check'?)"},
      {{"--config", "none.ini", "exprot"},
       2,
       "logbook-report: unknown command 'exprot' (did you mean 'export'?)"},
      {{"frobnicate"},
       2,
       "logbook-report: unknown command 'frobnicate' (the commands are show, check, export"},
      {{"--key", "K", "show", "good.log"},
       2,
       "logbook-report: --key is an option of show, check, export, import, judge"},  // and of later commands
      {{"--bogus", "show", "good.log"}, 2, "logbook-report: unknown option --bogus"},
      {{"help"}, 0, "Shows, checks, exports and judges the report files"},
      {{"help", "check"}, 0, "Check reports before they are sent"},
      {{"help", "sho"}, 2, "logbook-report: unknown command 'sho' (did you mean 'show'?)"},
      {{"show"}, 2, "logbook-report: FILE is required"},
      {{"show", "--format", "xml", "good.log"}, 2, "logbook-report: --format: "},
      {{"check", "--bogus", "good.log"},
       2,
       "logbook-report: The following argument was not expected: --bogus"},
      {{"check", "--dupe-window", "-1", "good.log"}, 2, "logbook-report: --dupe-window: "},
      {{"--config", "none.ini", "check", "good.log"}, 2, "logbook-report: --config: none.ini: No such file"},
      {{"check", "--config", "dir", "good.log"}, 2, "logbook-report: --config: dir: Is a directory"},
      {{"export", "--format", "cabrillo", "RK3A.log"},
       2,
       "logbook-report: --format cabrillo needs 4 values (the log holds no date, band or mode; its "
       "CONTEST: line): --date YYYY-MM-DD, --mode CW|SSB|FM|RTTY, --band BAND or --freq KHZ, --contest "
       "NAME; give them on the command line, or as date = YYYY-MM-DD, mode = MODE, band = BAND, contest = "
       "NAME in the [export] section of ./logbook-report.ini"},
      {{"export", "--format", "adif", "--mode", "CW", "RK3A.log"},
       2,
       "logbook-report: --format adif needs 2 values (the log holds no date, band or mode): --date "
       "YYYY-MM-DD, --band BAND or --freq KHZ; give them"},
      {{"export", "--format", "adif", "--date", "2024-01-15", "--mode", "CW", "--band", "40m", "--bom",
        "RK3A.log"},
       2,
       "logbook-report: --bom: only for --format csv"},
      {{"export", "--format", "adif", "--date", "2024-01-15", "--mode", "CW", "RK3A.log"},
       2,
       "logbook-report: --band BAND or --freq KHZ: required"},
      {{"export", "--format", "cabrillo", "--date", "2024-01-15", "--mode", "CW", "--band", "40m",
        "RK3A.log"},
       2,
       "logbook-report: --contest NAME: required for --format cabrillo (its CONTEST: line); or contest = "
       "NAME in "
       "the [export] section of ./logbook-report.ini"},
      {{"export", "--format", "adif", "--date", "2024-02-30", "--mode", "CW", "--band", "40m", "RK3A.log"},
       2,
       "logbook-report: --date: 2024-02-30: not a date"},
      {{"export", "--format", "adif", "--date", "2024-01-15", "--mode", "AM", "--band", "40m", "RK3A.log"},
       2,
       "logbook-report: --mode: AM: not one of CW, SSB, FM, RTTY"},
      {{"export", "--format", "adif", "--date", "2024-01-15", "--mode", "CW", "--freq", "7.012", "RK3A.log"},
       2,
       "logbook-report: --freq: 7.012: not a frequency in whole kHz"},
      {{"export", "--format", "adif", "--date", "2024-01-15", "--mode", "CW", "--band", "40m", "--freq",
        "7012", "RK3A.log"},
       2,
       "logbook-report: --band excludes --freq"},
      {{"export", "--format", "cabrillo", "--date", "2024-01-15", "--mode", "CW", "--band", "40m",
        "--utc-offset", "3", "RK3A.log"},
       2,
       "logbook-report: --utc-offset: 3: not an offset"},
      {{"export", "--format", "csv", "--band", "40m", "RK3A.log"},
       2,
       "logbook-report: --band: only for --format cabrillo or adif"},
      {{"export", "--format", "adif", "--date", "2024-01-15", "--mode", "CW", "--band", "40m", "--power",
        "LOW", "RK3A.log"},
       2,
       "logbook-report: --power: only for --format cabrillo"},
      {{"export", "--format", "csv", "RK3A.log", "good.log"},
       2,
       "logbook-report: The following argument was not expected: good.log"},
  };
  fs::create_directory(dir_ / "dir");
  for (const Case& c : cases) {
    report_test::Run r = run_report(c.args, in_dir_);
    EXPECT_EQ(r.status, c.status) << c.first_line;
    const std::string& text = c.status == 2 ? r.err : r.out;
    EXPECT_EQ(text.rfind(c.first_line, 0), 0u) << text;
    EXPECT_EQ(c.status == 2 ? r.out : r.err, "") << c.first_line;
    if (c.status == 2) {
      ASSERT_EQ(lines_of(r.err).size(), 2u) << r.err;
      EXPECT_EQ(lines_of(r.err)[1].rfind("Run 'logbook-report", 0), 0u) << r.err;
    }
  }
  // help COMMAND is COMMAND --help.
  for (std::string sub : {"show", "check", "export", "judge"})
    EXPECT_EQ(run_report({"help", sub}).out, run_report({sub, "--help"}).out) << sub;
  EXPECT_EQ(run_report({"help"}).out, run_report({"--help"}).out);
}

TEST_F(Cli, CheckGoesOnPastFilesItCannotDecodeAndTheWorstStatusWins) {
  put("cut.log", report_test::file_bytes(team({})).substr(0, 200));
  put("other.log",
      report_test::file_bytes(team({"001 1200 RK3B 000001 000001"}), logfile::key_of("QwErTyUi")));
  fs::create_directory(dir_ / "dir.log");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.log").c_str(), 0600), 0);
  report_test::Run r = run_report(
      {"check", "good.log", "missing.log", "faulty.log", "dir.log", "pipe.log", "cut.log", "other.log"},
      in_dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines_of(r.err), (std::vector<std::string>{
                                 "logbook-report: missing.log: No such file or directory",
                                 "logbook-report: dir.log: Is a directory",
                                 "logbook-report: pipe.log: not a regular file",
                                 "logbook-report: cut.log: ends inside the member records (200 of 498 bytes)",
                                 "logbook-report: other.log: written with another key",
                             }));
  EXPECT_EQ(r.out,
            "good.log: 0 errors, 0 warnings; 2 lines, 2 contacts\n"
            "faulty.log:2: error: relay chain broken: Sent 009002 should be 001002 (001 received on line 1, "
            "serial 001 + 1)\n"
            "faulty.log: 1 error, 0 warnings; 2 lines, 2 contacts\n");
  EXPECT_EQ(run_report({"check", "good.log"}, in_dir_).status, 0);
  EXPECT_EQ(run_report({"check", "good.log", "faulty.log"}, in_dir_).status, 1);
  r = run_report({"check", "--dupe-window", "9", "RK3A.log"}, in_dir_);
  EXPECT_EQ(r.status, 0);  // warnings only
  EXPECT_NE(r.out.find("RK3A.log:4: warning: not a contact"), std::string::npos) << r.out;
  // A contest across 00:00 UTC: 2358 and 0001 are three minutes apart.
  put("midnight.log",
      report_test::file_bytes(team({"001 2358 RK3B 000001 000001", "002 0001 RK3B 000001 001002"})));
  r = run_report({"check", "--dupe-window", "10", "midnight.log"}, in_dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(
      r.out.find("midnight.log:2: warning: dupe: RK3B again 3 minutes after line 1 (window 10 minutes)\n"),
      std::string::npos)
      << r.out;
}

TEST_F(Cli, TheKeyComesFromTheOptionElseTheSettingAndABadKeyIsRefused) {
  put("other.log",
      report_test::file_bytes(team({"001 1200 RK3B 000001 000001"}, 1), logfile::key_of("QwErTyUi")));
  EXPECT_EQ(run_report({"check", "other.log"}, in_dir_).status, 2);
  EXPECT_EQ(run_report({"check", "--key", "QwErTyUi", "other.log"}, in_dir_).status, 0);
  RunOptions with_setting = in_dir_;
  with_setting.env["LOGBOOK_KEY"] = "QwErTyUi";
  EXPECT_EQ(run_report({"check", "other.log"}, with_setting).status, 0);
  with_setting.env["LOGBOOK_KEY"] = "ZxCvBnMl";
  EXPECT_EQ(run_report({"show", "--key", "QwErTyUi", "other.log"}, with_setting).status, 0);
  EXPECT_EQ(run_report({"check", "other.log"}, with_setting).status, 2);
  for (std::string sub : {"show", "check"}) {
    report_test::Run r = run_report({sub, "--key", "a5cdefgh", "good.log"}, in_dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--key"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("a5cdefgh"), std::string::npos) << "the key is never shown";
  }
}

TEST_F(Cli, ShowPrintsTheFilesItCanAndJsonLinesParse) {
  report_test::Run r = run_report({"show", "good.log", "missing.log", "RK3A.log"}, in_dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "logbook-report: missing.log: No such file or directory\n");
  EXPECT_NE(r.out.find("good.log\n========\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nRK3A.log\n========\n"), std::string::npos);
  r = run_report({"show", "--format", "json", "good.log", "RK3A.log"}, in_dir_);
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> objects = lines_of(r.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(objects[0])["file"], "good.log");
  EXPECT_EQ(nlohmann::json::parse(objects[1])["lines"].size(), 4u);
  r = run_report({"show", "--format", "csv", "good.log", "RK3A.log"}, in_dir_);
  EXPECT_EQ(lines_of(r.out).size(), 1u + 2 + 4);
}

TEST_F(Cli, ExportsMatchTheGoldenFiles) {
  RunOptions o = in_dir_;
  o.env["SOURCE_DATE_EPOCH"] = "1705406400";
  const std::string dated[] = {"--date", "2024-01-15", "--utc-offset",
                               "+03:00", "--contest",  "RU-TEAM-CHAMP"};
  std::vector<std::string> cabrillo = {"export", "--format", "cabrillo", "--mode", "CW", "--band", "40m"};
  std::vector<std::string> adif = {"export", "--format", "adif", "--mode", "SSB", "--freq", "7012"};
  for (auto* args : {&cabrillo, &adif}) args->insert(args->end(), std::begin(dated), std::end(dated));
  struct Case {
    std::vector<std::string> args;
    const char* golden;
  } cases[] = {{cabrillo, "rk3a-40m-cw.cbr"},
               {adif, "rk3a-7012-ssb.adi"},
               {{"export", "--format", "csv"}, "rk3a.csv"}};
  for (Case& c : cases) {
    c.args.push_back("RK3A.log");
    report_test::Run r = run_report(c.args, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file(kFixtures + c.golden)) << c.golden;
    EXPECT_EQ(r.err, "logbook-report: RK3A.log: 1 line left out, no contact (1 empty line)\n");
    c.args.insert(c.args.end() - 1, {"-o", "out"});
    r = run_report(c.args, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir_ / "out"), read_file(kFixtures + c.golden)) << c.golden;
  }
}

TEST_F(Cli, AFailedExportLeavesNoPartialFileAndAnOldOutputAsItWas) {
  put("other.log",
      report_test::file_bytes(team({"001 1200 RK3B 000001 000001"}), logfile::key_of("QwErTyUi")));
  put("badtime.log",
      report_test::file_bytes(team({"001 1200 RK3B 000001 000001", "002 1290 RK3C 002001 001002"})));
  put("old.cbr", "the old export\n");
  const std::vector<std::string> cabrillo = {"export",     "--format",  "cabrillo", "--date",
                                             "2024-01-15", "--mode",    "CW",       "--band",
                                             "40m",        "--contest", "RU-TEAM"};
  struct Case {
    std::vector<std::string> tail;
    const char* message;
  } cases[] = {
      {{"-o", "old.cbr", "other.log"}, "logbook-report: other.log: written with another key\n"},
      {{"-o", "old.cbr", "missing.log"}, "logbook-report: missing.log: No such file or directory\n"},
      {{"-o", "old.cbr", "badtime.log"},
       "logbook-report: badtime.log: line 2: Time \"1290\" is not a valid HHMM; nothing written (see "
       "logbook-report check)\n"},
      {{"-o", "no/such/dir/out.cbr", "good.log"},
       "logbook-report: no/such/dir/out.cbr: No such file or directory; nothing written\n"},
      {{"-o", "./good.log", "good.log"},
       "logbook-report: ./good.log: is the report file itself; nothing written\n"},
  };
  const std::vector<std::string> before = entries();
  const std::string good = read_file(dir_ / "good.log");
  for (const Case& c : cases) {
    std::vector<std::string> args = cabrillo;
    args.insert(args.end(), c.tail.begin(), c.tail.end());
    report_test::Run r = run_report(args, in_dir_);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(entries(), before) << c.message;
    EXPECT_EQ(read_file(dir_ / "old.cbr"), "the old export\n");
    EXPECT_EQ(read_file(dir_ / "good.log"), good);
  }
  std::vector<std::string> args = cabrillo;
  args.push_back("badtime.log");
  report_test::Run r = run_report(args, in_dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "") << "no partial output on standard output either";
}

// A team's config file gives an export that needs no flags, byte for byte the export with them; the
// command line wins over it, also with an option that excludes the file's one; a judge's section is only
// the judge's.
TEST_F(Cli, TheConfigFileGivesTheOptionsAndTheCommandLineWins) {
  RunOptions o = in_dir_;
  o.env["SOURCE_DATE_EPOCH"] = "1705406400";
  const std::vector<std::string> flags = {
      "export",  "--format", "cabrillo",       "--date",    "2024-01-15", "--mode",        "CW",
      "--band",  "40m",      "--utc-offset",   "+03:00",    "--contest",  "RU-TEAM-CHAMP", "--power",
      "LOW",     "--club",   "Радиоклуб Эфир", "--soapbox", "Спасибо!",   "--soapbox",     "73 to all",
      "RK3A.log"};
  const report_test::Run with_flags = run_report(flags, o);
  ASSERT_EQ(with_flags.status, 0) << with_flags.err;
  put("logbook-report.ini",
      "; RK3A at the team championship\n"
      "[export]\n"
      "format = cabrillo\n"
      "date = 2024-01-15\n"
      "mode = cw\n"
      "band = 40m\n"
      "utc-offset = +03:00\n"
      "contest = RU-TEAM-CHAMP\n"
      "power = low\n"
      "club = Радиоклуб Эфир\n"
      "soapbox = Спасибо!\n"
      "soapbox = 73 to all\n"
      "\n"
      "# the judges' settings do not touch the team's commands\n"
      "[judge]\n"
      "out = results\n"
      "time-window = 3\n"
      "[check]\n"
      "dupe-window = 9\n");
  report_test::Run r = run_report({"export", "RK3A.log"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, with_flags.out);
  EXPECT_EQ(r.err,
            "logbook-report: settings from ./logbook-report.ini: format, date, mode, band, utc-offset, "
            "contest, power, club, soapbox\n" +
                with_flags.err);
  EXPECT_NE(r.out.find("\r\nCLUB: Radioklub Efir\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\nSOAPBOX: Spasibo!\r\nSOAPBOX: 73 to all\r\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "results")) << "the [judge] section ran nothing";

  r = run_report({"export", "--mode", "SSB", "--freq", "7012", "--power", "QRP", "RK3A.log"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("QSO:  7012 PH 2024-01-14 2230"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CATEGORY-POWER: QRP"), std::string::npos);
  r = run_report({"export", "--format", "csv", "RK3A.log"}, o);  // the file's Cabrillo values are not CSV's
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, read_file(kFixtures + "rk3a.csv"));
  r = run_report({"check", "--dupe-window", "2", "faulty.log"}, o);
  EXPECT_EQ(r.status, 1);
  put("dupe.log",
      report_test::file_bytes(team({"001 1200 RK3B 000001 000001", "002 1208 RK3B 002001 001002"})));
  EXPECT_NE(run_report({"check", "dupe.log"}, o).out.find("(window 9 minutes)"), std::string::npos);
  EXPECT_EQ(run_report({"check", "--dupe-window", "5", "dupe.log"}, o).out.find("dupe:"), std::string::npos);

  // Another file through --config, before or after the command's name, in place of the directory's.
  fs::create_directory(dir_ / "conf");
  put("conf/team.ini", "[export]\nformat = csv\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--config", "conf/team.ini", "export", "RK3A.log"},
        std::vector<std::string>{"export", "--config", "conf/team.ini", "RK3A.log"}}) {
    r = run_report(args, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file(kFixtures + "rk3a.csv"));
  }
}

// What a config file may not hold is a usage error that names the file, the section and the key, and the
// line of a value the option does not take.
TEST_F(Cli, AConfigFileThatTheProgramCannotTakeIsAUsageErrorNamingItsFault) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"[exprot]\nformat = csv\n",
       "logbook-report: ./logbook-report.ini: [exprot] is no command of logbook-report (did you mean "
       "[export]?)"},
      {"[export]\nfromat = csv\n",
       "logbook-report: ./logbook-report.ini: [export] fromat is no option of logbook-report export (did you "
       "mean "
       "format?)"},
      {"format = csv\n", "logbook-report: ./logbook-report.ini: format stands outside a section"},
      {"[export]\nmode = AM\n",
       "logbook-report: ./logbook-report.ini: line 2: [export] mode: AM: not one of CW, SSB, FM, RTTY"},
      {"[export]\npower = MEDIUM\n",
       "logbook-report: ./logbook-report.ini: line 2: [export] power: MEDIUM: not one of Cabrillo 3.0's "
       "CATEGORY-POWER "
       "values "
       "HIGH, LOW, QRP"},
      // A switch takes its eight words alone: no empty value, no number, no other word CLI11 would take.
      {"[export]\nformat = csv\nbom = maybe\n",
       "logbook-report: ./logbook-report.ini: line 3: [export] bom: maybe: not one of true, false, yes, no, "
       "on, off, 1, 0\n"},
      {"[export]\nformat = csv\nbom =\n",
       "logbook-report: ./logbook-report.ini: line 3: [export] bom: no value: not one of true, false, yes, "
       "no, on, off, 1, 0\n"},
      {"[export]\nbom = 5\n", "logbook-report: ./logbook-report.ini: line 2: [export] bom: 5: not one of"},
      {"[export]\nbom = -1\n", "logbook-report: ./logbook-report.ini: line 2: [export] bom: -1: not one of"},
      {"[export]\nbom = enable\n", "logbook-report: ./logbook-report.ini: line 2: [export] bom: enable: not"},
      {"[export]\nbom = t\n", "logbook-report: ./logbook-report.ini: line 2: [export] bom: t: not one of"},
      {"[import]\nforce = 2\n", "logbook-report: ./logbook-report.ini: line 2: [import] force: 2: not one"},
      {"[judge]\nbom = y\n", "logbook-report: ./logbook-report.ini: line 2: [judge] bom: y: not one of"},
      {"[export]\nformat = csv\n\nformat = adif\n",
       "logbook-report: ./logbook-report.ini: line 4: [export] format is given 2 times; it takes one value"},
      {"[export]\nhelp = true\n", "logbook-report: ./logbook-report.ini: [export] help is no option"},
      {"[export]\nFILE = RK3A.log\n", "logbook-report: ./logbook-report.ini: [export] FILE is no option"},
      {"[export.cabrillo]\nformat = csv\n",
       "logbook-report: ./logbook-report.ini: [export.cabrillo]: a section is"},
  };
  for (const Case& c : cases) {
    put("logbook-report.ini", c.file);
    report_test::Run r = run_report({"export", "RK3A.log"}, in_dir_);
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
  }
}

// A switch in the config file takes true, yes, on, 1 and false, no, off, 0, in any case; the command line
// still wins.
TEST_F(Cli, AConfigFileSwitchTakesItsEightWordsInAnyCase) {
  const std::string plain = read_file(kFixtures + "rk3a.csv"), bom = "\xEF\xBB\xBF" + plain;
  const std::pair<const char*, bool> cases[] = {
      {"true", true},   {"yes", true}, {"on", true},   {"1", true},  {"TRUE", true},
      {"false", false}, {"no", false}, {"off", false}, {"0", false}, {"Off", false}};
  for (const auto& [value, on] : cases) {
    put("logbook-report.ini", std::string("[export]\nformat = csv\nbom = ") + value + "\n");
    report_test::Run r = run_report({"export", "RK3A.log"}, in_dir_);
    EXPECT_EQ(r.status, 0) << value << ": " << r.err;
    EXPECT_EQ(r.out, on ? bom : plain) << value;
  }
  EXPECT_EQ(run_report({"export", "--bom", "RK3A.log"}, in_dir_).out, bom);
}

// - reads a report from standard input for show, check and export; a file that holds no report is told
// apart from one written with another key.
TEST_F(Cli, ADashReadsStandardInputAndATextFileIsNotAReport) {
  RunOptions from_stdin = in_dir_;
  from_stdin.stdin_path = "good.log";
  report_test::Run r = run_report({"check", "-"}, from_stdin);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "-: 0 errors, 0 warnings; 2 lines, 2 contacts\n");
  r = run_report({"show", "--format", "csv", "-"}, from_stdin);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out).size(), 3u);
  from_stdin.stdin_path = "RK3A.log";
  r = run_report({"export", "--format", "csv", "-"}, from_stdin);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string csv = read_file(kFixtures + "rk3a.csv");  // the file column names standard input as "-"
  for (std::size_t at; (at = csv.find("\nRK3A.log,")) != std::string::npos;) csv.replace(at + 1, 8, "-");
  EXPECT_EQ(r.out, csv);
  put("README.md", "# logbook\n\nA full-screen, keyboard-only contest logger for a team of three.\n");
  from_stdin.stdin_path = "README.md";
  r = run_report({"check", "-", "README.md", "good.log"}, from_stdin);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      lines_of(r.err),
      (std::vector<std::string>{
          "logbook-report: standard input: not a report file (no member records and entry strings where "
          "logbook writes them)",
          "logbook-report: README.md: not a report file (no member records and entry strings where logbook "
          "writes them)"}));
  EXPECT_EQ(r.out, "good.log: 0 errors, 0 warnings; 2 lines, 2 contacts\n");
}

TEST_F(Cli, AnOutputThatCannotBeWrittenIsAnError) {
  RunOptions full = in_dir_;
  full.stdout_path = "/dev/full";
  report_test::Run r = run_report({"show", "good.log"}, full);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "logbook-report: standard output: No space left on device\n");
}

}  // namespace
