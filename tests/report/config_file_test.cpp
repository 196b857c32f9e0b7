// logbook-report's config file: its text rules (unit), and through the real binary which files are taken,
// which are passed over or refused, the options that reach outside the folder, and the line each run that
// read one writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "base/shown_name.h"
#include "logfile/key.h"
#include "report/config_text.h"
#include "tests/report/contest_sim.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::run_report;
using report_test::RunOptions;

// RK3B's report, who worked RK3A (report_test::team's call sign).
std::string rk3b() {
  return report_test::file_bytes(
      contest_sim::report_of("RK3B", {report_test::line("001 1200 RK3A 000001 000001")}, 1, 1));
}

constexpr char kSetpriv[] = "/usr/bin/setpriv";
constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 4321;

TEST(ConfigText, ValuesAreTakenWholeAndOnlyWholeLinesAreComments) {
  report::ConfigText t = report::parse_config_text(
      "; a comment\n"
      "  # another\n"
      "[export]\n"
      "club = Radio club; Moscow\n"
      "title = \"Best 73\"  \r\n"
      "soapbox=a = b # not a comment\n"
      "key = \\ 73\\ \n"
      "empty =\n"
      "[ judge ]\n"
      "out = res\n");
  ASSERT_EQ(t.error, "");
  const std::vector<std::vector<std::string>> want = {{"export", "club", "Radio club; Moscow"},
                                                      {"export", "title", "\"Best 73\""},
                                                      {"export", "soapbox", "a = b # not a comment"},
                                                      {"export", "key", " 73 "},
                                                      {"export", "empty", ""},
                                                      {"judge", "out", "res"}};
  ASSERT_EQ(t.entries.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ((std::vector<std::string>{t.entries[i].section, t.entries[i].name, t.entries[i].value}),
              want[i]);
  EXPECT_EQ(t.entries[1].line, 5);
}

TEST(ConfigText, ASectionTwiceAndLinesOfNeitherFormAreRefusedByLine) {
  using namespace std::string_view_literals;
  const std::pair<std::string_view, const char*> cases[] = {
      {"[check]\ndupe-window = 3\n[export]\n[check]\n", "line 4: [check] again; it began on line 1"},
      {"[check\n", "line 1: a section's name ends with ]"},
      {"[ ]\n", "line 1: [] names no section"},
      {"[check]\njust words\n", "line 2: neither [SECTION] nor NAME = VALUE"},
      {"[check]\n = 3\n", "line 2: a value without a name"},
      // No command line carries a NUL byte: a value holding one was cut there.
      {"[judge]\ntitle = a\0b\n"sv, "line 2: a NUL byte"},
  };
  for (const auto& [text, error] : cases) {
    report::ConfigText t = report::parse_config_text(text);
    EXPECT_EQ(t.error.rfind(error, 0), 0u) << base::shown_name(std::string(text)) << " gave " << t.error;
    EXPECT_TRUE(t.entries.empty());
  }
}

TEST(ConfigText, TheQuotingRuleKeepsEscapedBlanksAndEveryOtherBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"  plain  ", "plain"},
      {"\\ lead", " lead"},
      {"trail\\ ", "trail "},
      {"\\\tx", "\tx"},
      {"in\\ side", "in side"},
      {"C:\\dir\\", "C:\\dir\\"},
      {"a\\\\ b", "a\\ b"},
      {"\\", "\\"},
      {"", ""},
  };
  for (const auto& [raw, value] : cases) EXPECT_EQ(report::quoted_value(raw), value) << raw;
  EXPECT_EQ(report::word_end("RK3A\\ club.log  key"), 14u);
  EXPECT_EQ(report::word_end("RK3A.log"), 8u);
}

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    in_dir_.cwd = dir_;
    put("dupe.log", report_test::file_bytes(
                        report_test::team({"001 1200 RK3B 000001 000001", "002 1208 RK3B 002001 001002"})));
  }
  void put(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    tmp_.put(name, bytes);
    ASSERT_EQ(::chmod((dir_ / name).c_str(), mode), 0);
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  // Runs the binary as the user nobody (when the tests run as root and setpriv is there), else as is.
  report_test::Run as_nobody(std::vector<std::string> args, const RunOptions& o) {
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", LOGBOOK_REPORT_BINARY});
    return report_test::run_program(kSetpriv, args, o);
  }
  bool can_be_nobody() const { return ::geteuid() == 0 && ::access(kSetpriv, X_OK) == 0; }

  report_test::TempDir tmp_;
  const fs::path& dir_ = tmp_.path();
  RunOptions in_dir_;
};

constexpr char kCheckWindow[] = "[check]\ndupe-window = 9\n";

// A file that may have been written by someone else is passed over with one line naming it and the reason;
// named with --config it is refused. None is waited on: --version is at once, whatever stands there.
TEST_F(ConfigFile, AFileThatIsNotTheUsersOwnIsPassedOverOrRefusedAndNeverWaitedOn) {
  put("mine.ini", kCheckWindow);
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"group-writable", [&] { put("logbook-report.ini", kCheckWindow, 0664); },
       "writable by group or others"},
      {"other-writable", [&] { put("logbook-report.ini", kCheckWindow, 0646); },
       "writable by group or others"},
      {"a symbolic link", [&] { fs::create_symlink("mine.ini", dir_ / "logbook-report.ini"); },
       "a symbolic link"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(at("logbook-report.ini").c_str(), 0600), 0); },
       "not a regular file"},
      {"a directory", [&] { fs::create_directory(dir_ / "logbook-report.ini"); }, "Is a directory"},
      {"sparse 1 GiB",
       [&] {
         put("logbook-report.ini", kCheckWindow);
         fs::resize_file(dir_ / "logbook-report.ini", std::uintmax_t{1} << 30);
       },
       "larger than a config file may be (64 KiB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "logbook-report.ini");
    c.make();
    report_test::Run r = run_report({"check", "dupe.log"}, in_dir_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("dupe:"), std::string::npos) << "the window of 5 minutes, not the file's 9";
    EXPECT_EQ(r.err, std::string("logbook-report: ./logbook-report.ini is not read: ") + c.reason + "\n");
    r = run_report({"check", "--config", "logbook-report.ini", "dupe.log"}, in_dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(std::string("logbook-report: --config: logbook-report.ini: ") + c.reason, 0), 0u)
        << r.err;
    r = run_report({"--version"}, in_dir_);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
  // An empty --config (a script's unset variable) names no file, and no other file is read in its place:
  // --config= is not --config with the next argument, which may be a config file or a log.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"check", "--config", "", "dupe.log"},
                                               {"check", "--config=", "mine.ini", "dupe.log"},
                                               {"--config=", "check", "dupe.log"},
                                               {"check", "dupe.log", "--config="}}) {
    report_test::Run r = run_report(args, in_dir_);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("logbook-report: --config: an empty name names no file\n", 0), 0u) << r.err;
  }
  // After -- it is a file's name.
  report_test::Run r = run_report({"check", "--", "--config="}, in_dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--config=: No such file"), std::string::npos) << r.err;
  // The file the link points to, named itself, is the user's own.
  r = run_report({"check", "--config", "mine.ini", "dupe.log"}, in_dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("dupe:"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "logbook-report: settings from mine.ini: dupe-window\n");
}

TEST_F(ConfigFile, AFileOfAnotherUserIsPassedOverAsNobody) {
  if (!can_be_nobody()) GTEST_SKIP() << "needs root and setpriv to run as nobody";
  ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  put("logbook-report.ini", kCheckWindow);
  ASSERT_EQ(::chown(at("logbook-report.ini").c_str(), kSomeoneElse, kSomeoneElse), 0);
  report_test::Run r = as_nobody({"check", "dupe.log"}, in_dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("dupe:"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "logbook-report: ./logbook-report.ini is not read: owned by another user (uid 4321)\n");
  // Root's file is trusted, as the system's are.
  ASSERT_EQ(::chown(at("logbook-report.ini").c_str(), 0, 0), 0);
  r = as_nobody({"check", "dupe.log"}, in_dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("dupe:"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "logbook-report: settings from ./logbook-report.ini: dupe-window\n");
}

// out, output, key, keys, resubmitted (and the robot's listen, data, judge-password-file) from a file in
// a folder that is not the user's alone are refused, nothing written; named with --config they are taken.
TEST_F(ConfigFile, OptionsThatReachOutsideComeOnlyFromTheUsersFolderOrThroughConfig) {
  if (!can_be_nobody()) GTEST_SKIP() << "needs root and setpriv to run as nobody";
  // The judge, nobody, works in a folder of the teams' reports that another user owns.
  fs::create_directory(dir_ / "reports");
  ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chown(at("reports").c_str(), kSomeoneElse, kSomeoneElse), 0);
  put("reports/RK3A.log", read_file(at("dupe.log")));
  put("reports/RK3B.log", rk3b());
  put("reports/logbook-report.ini", "[judge]\nout = ../official\ntitle = Forged\n");
  ASSERT_EQ(::chown(at("reports/logbook-report.ini").c_str(), kNobody, kNobody), 0);
  RunOptions in_reports = in_dir_;
  in_reports.cwd = at("reports");
  report_test::Run r = as_nobody({"judge", "."}, in_reports);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      r.err.rfind("logbook-report: ./logbook-report.ini: [judge] out is not taken from a config file in "
                  "a folder that is not yours alone",
                  0),
      0u)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "official"));
  EXPECT_FALSE(fs::exists(dir_ / "reports/results"));

  struct Case {
    const char* file;
    std::vector<std::string> args;
  } others[] = {
      {"[export]\nformat = csv\noutput = ../victim.csv\n", {"export", "RK3A.log"}},
      {"[check]\nkey = X\n", {"check", "RK3A.log"}},
      {"[judge]\nkeys = /etc/hostname\n", {"judge", "."}},
      {"[judge]\nresubmitted = newest\n", {"judge", "."}},
      {"[serve]\nlisten = 0.0.0.0:0\njudge-password-file = /etc/hostname\n", {"serve", "--data", "robot"}},
  };
  ASSERT_EQ(::chown(at("reports").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(at("reports").c_str(), 0777), 0);  // now nobody's, but anyone may write in it
  for (const Case& c : others) {
    SCOPED_TRACE(c.file);
    put("reports/logbook-report.ini", c.file);
    ASSERT_EQ(::chown(at("reports/logbook-report.ini").c_str(), kNobody, kNobody), 0);
    r = as_nobody(c.args, in_reports);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is not taken from a config file in a folder that is not yours alone"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "victim.csv"));
  }
  // The same file chosen with --config is the judge's own choice.
  put("reports/logbook-report.ini", "[judge]\nout = ../official\ntitle = Forged\n");
  ASSERT_EQ(::chown(at("reports/logbook-report.ini").c_str(), kNobody, kNobody), 0);
  r = as_nobody({"judge", "--config", "logbook-report.ini", "."}, in_reports);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "official/results.txt"));
}

// Each run that read a file names it and what it took; the judge also in results.txt. Quotes and ; stay in
// a value; --no-config, --help and the help command read nothing, however broken the file.
TEST_F(ConfigFile, ARunNamesTheFileAndTheSettingsItTookAndTheJudgeWritesThemIntoItsResults) {
  put("RK3B.log", rk3b());
  put("logbook-report.ini",
      "[judge]\n"
      "title = \"Best 73\"; Moscow\n"
      "out = res\n"
      "points-per-qso = 2\n"
      "[check]\n"
      "key = \\ wErTyUi\n");
  report_test::Run r = run_report({"judge", "dupe.log", "RK3B.log"}, in_dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string line = "settings from ./logbook-report.ini: title, out, points-per-qso";
  EXPECT_EQ(r.err.rfind("logbook-report: " + line + "\n", 0), 0u) << r.err;
  const std::string results = read_file(at("res/results.txt"));
  EXPECT_EQ(results.rfind("\"Best 73\"; Moscow\n", 0), 0u) << results;
  EXPECT_NE(results.find("\n" + line + "\n"), std::string::npos) << results;

  // The key keeps its leading blank: a report written with " wErTyUi" reads.
  put("blank.log", report_test::file_bytes(report_test::team({"001 1200 RK3B 000001 000001"}),
                                           logfile::key_of(" wErTyUi")));
  r = run_report({"check", "blank.log"}, in_dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "logbook-report: settings from ./logbook-report.ini: key\n");
  r = run_report({"show", "dupe.log"}, in_dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "logbook-report: settings from ./logbook-report.ini: none for show\n");

  put("logbook-report.ini", "[check]\ndupe-window = 9\n[judge]\n[check]\n");
  r = run_report({"check", "dupe.log"}, in_dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("logbook-report: ./logbook-report.ini line 4: [check] again; it began on line 1", 0),
            0u)
      << r.err;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", "--no-config", "dupe.log"}, {"--no-config", "check", "dupe.log"}}) {
    r = run_report(args, in_dir_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("dupe:"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", "--help"}, {"--help"}, {"help", "check"}, {"check", "--version"}}) {
    r = run_report(args, in_dir_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
