// logbook-report judge end to end: the real binary on report files in a temporary directory, its exit
// statuses, its messages and the files it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "logfile/codec.h"
#include "logfile/key.h"
#include "tests/report/contest_sim.h"
#include "tests/report/judge_fixture.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;
using report_test::TempDir;

std::vector<logfile::Line> lines(const std::vector<std::string>& texts) {
  std::vector<logfile::Line> out;
  for (const auto& t : texts) out.push_back(judge_test::line(t));
  return out;
}

std::string report_bytes(const std::string& call, const std::vector<std::string>& texts,
                         const logfile::Key& key = report_test::builtin_key()) {
  return report_test::file_bytes(
      contest_sim::report_of(call, lines(texts), static_cast<int>(texts.size()), 1), key);
}

// Three teams that worked each other, and contacts with RA1D and RA1X, whose reports cannot be read.
void good_reports(const std::string& dir) {
  report_test::write_file(
      dir + "/RA1A.log",
      report_bytes("RA1A", {"001 1200 RA1B 000001 000001", "002 1210 RA1C 001002 001002",
                            "003 1220 RA1D 002003 002003", "004 1230 RA1X 003004 003004"}));
  report_test::write_file(dir + "/RA1B.log", report_bytes("RA1B", {"001 1200 RA1A 000001 000001"}));
  report_test::write_file(dir + "/ra1c.LOG", report_bytes("RA1C", {"001 1211 RA1A 001002 001002"}));
}

report_test::Run judge(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> a = {"judge"};
  a.insert(a.end(), args.begin(), args.end());
  report_test::RunOptions o;
  o.cwd = dir;
  return report_test::run_report(a, o);
}

// The path of name in the test's directory.
std::string in(const TempDir& tmp, const std::string& name) {
  return (tmp.path() / name).string();
}

std::vector<std::string> split(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = s.find(sep, start)) != std::string::npos; start = end + sep.size())
    out.push_back(s.substr(start, end - start));
  if (start < s.size()) out.push_back(s.substr(start));
  return out;
}

TEST(JudgeCommand, DamagedWrongKeyAndEmptyFilesAreListedNotCheckedAndTheOthersRanked) {
  TempDir tmp;
  const std::string dir = in(tmp, "reports");
  fs::create_directory(dir);
  good_reports(dir);
  report_test::write_file(dir + "/RA1D.log",
                          report_bytes("RA1D", {"001 1220 RA1A 002003 002003"}, logfile::key_of("QwErTyUi")));
  report_test::write_file(dir + "/RA1X.log",
                          report_bytes("RA1X", {"001 1230 RA1A 003004 003004"}).substr(0, 300));
  report_test::write_file(dir + "/RA1E.log", "");
  // Cut after the call sign string: the team is the entry's, whatever the file is called.
  std::string cut = report_bytes("RA1Y", {"001 1240 RA1A 004005 004005"});
  report_test::write_file(dir + "/copy.log", cut.substr(0, cut.find("\r\n", logfile::kRecordsSize) + 2));
  report_test::write_file(dir + "/notes.txt", "not a report");

  report_test::Run r = judge({"--out", "out", "reports"}, tmp.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("7 reports"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 teams ranked, 4 reports not checked"), std::string::npos) << r.out;
  for (const char* f : {"reports/RA1D.log: written with another key; not checked", "reports/RA1X.log: ",
                        "reports/RA1E.log: ", "reports/copy.log: ends inside the entry strings"})
    EXPECT_NE(r.err.find(f), std::string::npos) << f << "\n" << r.err;
  EXPECT_EQ(split(r.err, "\n").size(), 4u) << r.err;

  // The CSV: a header, the three ranked teams, then the four not checked with their reasons.
  auto rows = split(report_test::read_file(in(tmp, "out/results.csv")), "\r\n");
  ASSERT_EQ(rows.size(), 8u);
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : rows) cells.push_back(split(row, ","));
  auto column = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(cells[0].begin(), cells[0].end(), name) - cells[0].begin());
  };
  for (const char* name : {"place", "call", "members", "position", "claimed", "lines", "confirmed", "nil",
                           "busted", "wrong_exchange", "dupes", "invalid", "not_submitted", "uniques",
                           "unverified", "cross_checked", "clock", "reduction", "score"})
    EXPECT_LT(column(name), cells[0].size()) << name;
  EXPECT_EQ(cells[0].back(), "not_checked");
  EXPECT_EQ(cells[0][cells[0].size() - 2], "file");
  EXPECT_EQ(cells[1][column("call")], "RA1A");
  EXPECT_EQ(cells[1][column("members")], "Иванов Иван Иванович; Петрова Анна Сергеевна; Сидоров Пётр");
  EXPECT_EQ(cells[1][column("confirmed")], "2");
  EXPECT_EQ(cells[1][column("unverified")], "2") << "RA1D and RA1X";
  EXPECT_EQ(cells[1][column("score")], "4");
  EXPECT_EQ(cells[1][column("claimed")], "4");
  EXPECT_EQ(cells[1][column("reduction")], "0.0%");
  EXPECT_EQ(cells[1][column("cross_checked")], "50.0%")
      << "two of four lines name a team whose report was checked";
  EXPECT_EQ(cells[2][column("call")], "RA1B");
  EXPECT_EQ(cells[3][column("call")], "RA1C");
  EXPECT_EQ(cells[3][column("file")], "ra1c.LOG") << "named in its directory, not by the directory's path";
  std::vector<std::string> not_checked;
  for (int i = 4; i < 8; ++i) {
    EXPECT_EQ(cells[i][column("place")], "");
    EXPECT_FALSE(cells[i][column("not_checked")].empty()) << rows[i];
    not_checked.push_back(cells[i][column("call")] + " " + cells[i][column("file")]);
  }
  std::sort(not_checked.begin(), not_checked.end());
  EXPECT_EQ(not_checked,
            (std::vector<std::string>{"RA1D RA1D.log", "RA1E RA1E.log", "RA1X RA1X.log", "RA1Y copy.log"}));

  std::string text = report_test::read_file(in(tmp, "out/results.txt"));
  std::size_t ranking = text.find("Place"), listed = text.find("Not checked");
  ASSERT_NE(listed, std::string::npos);
  EXPECT_LT(ranking, listed);
  EXPECT_NE(text.find("RA1D  RA1D.log: written with another key", listed), std::string::npos) << text;

  EXPECT_NE(report_test::read_file(in(tmp, "out/ubn/RA1A.txt"))
                .find("unverified: the report of RA1D was not checked (written with another key)"),
            std::string::npos);
  EXPECT_NE(report_test::read_file(in(tmp, "out/ubn/RA1D.txt")).find("Not checked: written with another key"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(in(tmp, "out/results.html")));
}

TEST(JudgeCommand, ExitStatusesAndNothingWrittenWhenTheResultsCannotStand) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> setup;
    std::vector<std::string> args;
    int status;
    std::vector<const char*> err;  // each found in standard error
    bool written;
  };
  auto same_team_twice = [](const std::string& dir) {
    good_reports(dir);
    fs::create_directory(dir + "/late");
    report_test::write_file(dir + "/late/copy.log", report_bytes("ra1b", {"001 1200 RA1A 000001 000001"}));
  };
  const std::vector<Case> cases = {
      {"the reports", good_reports, {"."}, 0, {}, true},
      {"a missing file among them is not checked",
       good_reports,
       {".", "RA9Z.log"},
       0,
       {"RA9Z.log: No such file or directory; not checked"},
       true},
      {"a pipe among them is not checked and keeps nothing waiting",
       [](const std::string& dir) {
         good_reports(dir);
         ASSERT_EQ(::mkfifo((dir + "/RA1P.log").c_str(), 0600), 0);
       },
       {".", "RA1P.log"},
       0,
       {"RA1P.log: not a regular file; not checked"},
       true},
      {"two reports of one team",
       same_team_twice,
       {".", "late"},
       2,
       {"./RA1B.log and late/copy.log", "RA1B"},
       false},
      {"no readable report",
       [](const std::string& dir) { report_test::write_file(dir + "/RA1E.log", ""); },
       {"."},
       2,
       {"no readable report among 1 file"},
       false},
      {"a directory without reports",
       [](const std::string& dir) { fs::create_directory(dir + "/empty"); },
       {"empty"},
       2,
       {"empty: no .log or .cbr file", "no report file to judge"},
       false},
      {"results that cannot be written",
       [](const std::string& dir) {
         good_reports(dir);
         report_test::write_file(dir + "/out", "a file, not a directory");
       },
       {"--out", "out/sub", "."},
       2,
       {"cannot write the results: out/sub"},
       false},
      {"an unknown way with teams that sent no report",
       good_reports,
       {"--not-submitted", "drop", "."},
       2,
       {},
       false},
      {"a negative window", good_reports, {"--time-window", "-1", "."}, 2, {}, false},
      {"no file at all", [](const std::string&) {}, {}, 2, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    c.setup(tmp.path().string());
    std::vector<std::string> args = c.args;
    if (std::find(args.begin(), args.end(), "--out") == args.end())
      args.insert(args.begin(), {"--out", "out"});
    report_test::Run r = judge(args, tmp.path().string());
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const char* e : c.err) EXPECT_NE(r.err.find(e), std::string::npos) << e << "\n" << r.err;
    EXPECT_EQ(fs::exists(in(tmp, "out/results.txt")), c.written);
    EXPECT_EQ(r.out.empty(), !c.written) << r.out;
  }
}

TEST(JudgeCommand, EachRunWritesUbnWholeAndLeavesNoTemporaryFile) {
  TempDir tmp;
  good_reports(tmp.path().string());
  ASSERT_EQ(judge({"--out", "out", "."}, tmp.path().string()).status, 0);
  report_test::write_file(in(tmp, "out/ubn/OLD1.txt"), "from an earlier contest");
  fs::remove(in(tmp, "RA1B.log"));
  report_test::Run r = judge({"--out", "out/", "."}, tmp.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("results in out/\n"), std::string::npos) << r.out;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(in(tmp, "out/ubn")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NOT-SUBMITTED.txt", "RA1A.txt", "RA1C.txt"}));
  std::vector<std::string> top;
  for (const auto& e : fs::directory_iterator(in(tmp, "out"))) top.push_back(e.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"results.csv", "results.html", "results.txt", "ubn"}));
  // RA1B sent no report this time: its contact with RA1A is not submitted, and a unique.
  EXPECT_NE(
      report_test::read_file(in(tmp, "out/ubn/RA1A.txt")).find("not submitted: RA1B sent no report; unique"),
      std::string::npos);
}

// The CSV row of a call sign: its cells by column name.
std::map<std::string, std::string> csv_row(const std::string& csv, const std::string& call) {
  auto rows = split(csv, "\r\n");
  auto head = split(rows[0], ",");
  for (const auto& row : rows) {
    auto cells = split(row, ",");
    if (cells.size() > 1 && cells[1] == call) {
      std::map<std::string, std::string> out;
      for (std::size_t i = 0; i < head.size() && i < cells.size(); ++i) out[head[i]] = cells[i];
      return out;
    }
  }
  return {};
}

TEST(JudgeCommand, EachTeamsOwnKeyFromTheKeysFileIsUsedAndNeverShown) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  report_test::write_file(dir + "/RA1A.log",
                          report_bytes("RA1A", {"001 1200 RA1B 000001 000001"}, logfile::key_of("QwErTyUi")));
  report_test::write_file(dir + "/RA1B.log", report_bytes("RA1B", {"001 1200 RA1A 000001 000001"}));
  report_test::write_file(dir + "/keys.txt",
                          "# the teams' own keys\n\nRA1A.log QwErTyUi\r\nRA9Z.log ZxCvBnMa\n");
  report_test::Run r = judge({"--out", "out", "--keys", "keys.txt", "RA1A.log", "RA1B.log"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 teams ranked;"), std::string::npos) << r.out;
  EXPECT_EQ(csv_row(report_test::read_file(dir + "/out/results.csv"), "RA1A")["confirmed"], "1");
  EXPECT_NE(r.err.find("keys.txt: no report file named RA9Z.log"), std::string::npos) << r.err;

  // A key the rules refuse, or a line without one: refused, the line named, no key shown, nothing written.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"RA1A.log " + std::string(40, 'k') + "\n", "keys.txt line 1"},
      {"# comment\nRA1A.log\n", "keys.txt line 2: a file name without a key"},
      {"RA1A.log QwErTyUi\nRA1A.log AsDfGhJk\n",
       "keys.txt line 2: RA1A.log is given a key already on line 1"},
  };
  for (const auto& [text, err] : bad) {
    SCOPED_TRACE(text);
    report_test::write_file(dir + "/keys.txt", text);
    report_test::Run b = judge({"--out", "new", "--keys", "keys.txt", "RA1A.log", "RA1B.log"}, dir);
    EXPECT_EQ(b.status, 2);
    EXPECT_NE(b.err.find(err), std::string::npos) << b.err;
    EXPECT_EQ(b.err.rfind("logbook-report: ", 0), 0u) << b.err;
    EXPECT_EQ(b.err.find("logbook-report: logbook-report"), std::string::npos) << b.err;
    EXPECT_EQ(b.err.find(".;"), std::string::npos) << "one sentence, one stop: " << b.err;
    EXPECT_EQ(b.err.find("kkkk"), std::string::npos);
    EXPECT_EQ(b.err.find("QwErTyUi"), std::string::npos);
    EXPECT_EQ(b.err.find("AsDfGhJk"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir + "/new"));
  }
  report_test::Run missing = judge({"--out", "new", "--keys", "nokeys.txt", "RA1A.log"}, dir);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("nokeys.txt: No such file or directory"), std::string::npos) << missing.err;
  for (const char* f : {"out/results.txt", "out/results.csv", "out/results.html", "out/ubn/RA1A.txt"})
    EXPECT_EQ(report_test::read_file(dir + "/" + f).find("QwErTyUi"), std::string::npos) << f;
}

// The config file's quoting rule: a backslash before a blank keeps it, in a key and in a file name.
TEST(JudgeCommand, AKeysFileKeepsAKeysBlanksAndNamesAFileWithABlank) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  report_test::write_file(dir + "/RA1A club.log",
                          report_bytes("RA1A", {"001 1200 RA1B 000001 000001"}, logfile::key_of(" wErTyUi")));
  report_test::write_file(dir + "/RA1B.log",
                          report_bytes("RA1B", {"001 1200 RA1A 000001 000001"}, logfile::key_of("QwErTyU ")));
  report_test::write_file(dir + "/keys.txt", "RA1A\\ club.log   \\ wErTyUi\nRA1B.log QwErTyU\\ \n");
  report_test::Run r = judge({"--out", "out", "--keys", "keys.txt", "."}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string csv = report_test::read_file(dir + "/out/results.csv");
  EXPECT_EQ(csv_row(csv, "RA1A")["confirmed"], "1") << csv;
  EXPECT_EQ(csv_row(csv, "RA1B")["confirmed"], "1") << csv;
}

TEST(JudgeCommand, ResubmittedNewestJudgesTheReportModifiedLastAndListsTheOther) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  good_reports(dir);
  fs::create_directory(dir + "/late");
  // RA1B's second report, modified after the first, now holds a second line.
  report_test::write_file(dir + "/late/RA1B.log", report_bytes("RA1B", {"001 1200 RA1A 000001 000001",
                                                                        "002 1205 UA9X 000002 001002"}));
  timespec old_time[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/RA1B.log").c_str(), old_time, 0), 0);

  report_test::Run fail = judge({"--out", "out", ".", "late"}, dir);
  EXPECT_EQ(fail.status, 2);
  EXPECT_NE(fail.err.find("--resubmitted newest"), std::string::npos) << fail.err;

  report_test::Run r = judge({"--out", "out", "--resubmitted", "newest", ".", "late"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("./RA1B.log: replaced by late/RA1B.log; not judged"), std::string::npos) << r.err;
  EXPECT_EQ(csv_row(report_test::read_file(dir + "/out/results.csv"), "RA1B")["lines"], "2");
  EXPECT_NE(report_test::read_file(dir + "/out/results.txt")
                .find("\nNot judged\n  RA1B.log: replaced by late/RA1B.log\n"),
            std::string::npos);
  EXPECT_NE(report_test::read_file(dir + "/out/ubn/RA1B.txt").find("(RA1B.log)"), std::string::npos);
}

TEST(JudgeCommand, UniquesAreCountedOrRemovedApartFromTheOtherNotSubmittedContacts) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  // RA1A worked UA9X, whom RA1B also logged, and UA9Y, whom nobody else logged (a unique).
  report_test::write_file(dir + "/RA1A.log",
                          report_bytes("RA1A", {"001 1200 RA1B 000001 000001", "002 1210 UA9X 001002 001002",
                                                "003 1220 UA9Y 002003 002003"}));
  report_test::write_file(dir + "/RA1B.log", report_bytes("RA1B", {"001 1200 RA1A 000001 000001",
                                                                   "002 1211 UA9X 001002 001002"}));
  struct Case {
    std::vector<std::string> options;
    const char* score;
  };
  const std::vector<Case> cases = {
      {{}, "3"},
      {{"--uniques", "remove"}, "2"},
      {{"--not-submitted", "remove"}, "1"},
      {{"--not-submitted", "remove", "--uniques", "count"}, "2"},
  };
  for (const auto& [options, score] : cases) {
    std::vector<std::string> args = {"--out", "out"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(".");
    report_test::Run r = judge(args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(csv_row(report_test::read_file(dir + "/out/results.csv"), "RA1A")["score"], score)
        << ::testing::PrintToString(options);
  }
}

TEST(JudgeCommand, AReportWithoutACallSignIsJudgedUnderItsFileNameWhenThatIsACallSign) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  good_reports(dir);
  report_test::write_file(dir + "/ra1q.log", report_bytes("", {"001 1230 RA1A 003004 003004"}));
  report_test::write_file(dir + "/notes.log", report_bytes("", {"001 1230 RA1A 003004 003004"}));
  report_test::Run r = judge({"--out", "out", "."}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.err.find("./ra1q.log: the entry holds no call sign: judged as RA1Q, the call sign of its file name"),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("./notes.log: the entry holds no call sign; not checked"), std::string::npos) << r.err;
  const std::string csv = report_test::read_file(dir + "/out/results.csv");
  EXPECT_EQ(csv_row(csv, "RA1Q")["lines"], "1");
  EXPECT_EQ(csv_row(csv, "NOTE")["not_checked"], "the entry holds no call sign");
  EXPECT_NE(report_test::read_file(dir + "/out/ubn/RA1Q.txt").find("Note: the entry holds no call sign"),
            std::string::npos)
      << report_test::read_file(dir + "/out/ubn/RA1Q.txt");
}

TEST(JudgeCommand, FileNamesWithControlBytesAreShownEscapedOnTheTerminalAndInTheResults) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  good_reports(dir);
  const std::string name = "RA1E\x1b]0;owned\x07\xff.log";
  report_test::write_file(dir + "/" + name, "cut short");
  report_test::Run r = judge({"--out", "out", "."}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string shown = "RA1E\\x1b]0;owned\\x07\\xff.log";
  EXPECT_NE(r.err.find("./" + shown + ": "), std::string::npos) << r.err;
  for (const std::string* text : {&r.err, &r.out}) {
    EXPECT_EQ(text->find('\x1b'), std::string::npos);
    EXPECT_EQ(text->find('\x07'), std::string::npos);
  }
  for (const char* f : {"results.txt", "results.csv", "results.html"}) {
    const std::string bytes = report_test::read_file(dir + "/out/" + f);
    EXPECT_NE(bytes.find(shown), std::string::npos) << f;
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << f;
  }
}

// Names near the judge's own in --out are the user's: the run stops before anything is touched, naming it.
// Also those shaped exactly like a temporary (a prefix and six letters): a run never leaves one in --out.
TEST(JudgeCommand, AnOutHoldingANameNearTheJudgesOwnIsRefusedBeforeAnythingIsTouched) {
  const std::pair<const char*, const char*> cases[] = {{"ubn/draft.txt", "ubn/draft.txt"},
                                                       {".logbook-report-mynotes", ".logbook-report-mynotes"},
                                                       {".ubn-mine/keep.me", ".ubn-mine"},
                                                       {".logbook-report-backup", ".logbook-report-backup"},
                                                       {".ubn-drafts/RA1A.txt", ".ubn-drafts"}};
  for (const auto& [mine, named] : cases) {
    SCOPED_TRACE(mine);
    TempDir tmp;
    const std::string dir = tmp.path().string();
    good_reports(dir);
    ASSERT_EQ(judge({"--out", "out", "."}, dir).status, 0);
    const std::string before = report_test::read_file(dir + "/out/results.txt");
    fs::create_directories(fs::path(dir + "/out/" + mine).parent_path());
    report_test::write_file(dir + "/out/" + mine, "mine");
    report_test::Run r = judge({"--out", "out", "--points-per-qso", "2", "."}, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string("out: holds ") + named + ", which the judge did not write"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(report_test::read_file(dir + "/out/" + mine), "mine");
    EXPECT_EQ(report_test::read_file(dir + "/out/results.txt"), before);
  }
}

// Under --resubmitted newest, a newer report that cannot be read never takes the place of one that can.
TEST(JudgeCommand, ANewerReportThatCannotBeReadNeverReplacesOneThatCan) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  good_reports(dir);
  report_test::write_file(dir + "/RA1Bjunk.log", "not a report at all");
  timespec old_time[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/RA1B.log").c_str(), old_time, 0), 0);
  report_test::Run r = judge({"--out", "out", "--resubmitted", "newest", "."}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("./RA1Bjunk.log: cannot be read ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("so ./RA1B.log is judged; not judged"), std::string::npos) << r.err;
  const std::map<std::string, std::string> row =
      csv_row(report_test::read_file(dir + "/out/results.csv"), "RA1B");
  EXPECT_EQ(row.at("lines"), "1") << "RA1B's readable report is judged";
}

// Every *.log among the reports that is no file is named with its reason and counted; none is passed over
// without a word.
TEST(JudgeCommand, EveryLogFileSkippedIsNamedWithItsReasonAndCounted) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  fs::create_directory(dir + "/reports");
  good_reports(dir + "/reports");
  fs::create_symlink("gone.log", dir + "/reports/RA1D.log");
  ASSERT_EQ(::mkfifo((dir + "/reports/RA1E.log").c_str(), 0600), 0);
  fs::create_directory(dir + "/reports/RA1F.log");
  report_test::Run r = judge({"--out", "out", "reports"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"logbook-report: reports/RA1D.log: a symbolic link to nothing; skipped\n",
                           "logbook-report: reports/RA1E.log: a FIFO; skipped\n",
                           "logbook-report: reports/RA1F.log: a directory; skipped\n"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;
  EXPECT_NE(r.out.find("; 3 files named *.log skipped; results in out/"), std::string::npos) << r.out;
}

// Once the results are in place, a summary that cannot be written is a warning: the status is the run's.
TEST(JudgeCommand, ASummaryThatCannotBeWrittenIsAWarningOnceTheResultsAreInPlace) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  good_reports(dir);
  report_test::RunOptions o;
  o.cwd = dir;
  o.stdout_path = "/dev/full";
  report_test::Run r = report_test::run_report({"judge", "--out", "out", "."}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("logbook-report: warning: standard output: No space left on device"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(dir + "/out/results.txt"));
  // A pipe that nobody reads any more (`judge ... | grep -q`): no SIGPIPE ends the run with its status.
  fs::remove_all(dir + "/out");
  r = report_test::run_program("/bin/sh",
                               {"-c",
                                "mkfifo p && exec 3<>p 4>p 3<&- && \"$0\" judge --out out . >&4; "
                                "echo \"status $?\" >&2",
                                LOGBOOK_REPORT_BINARY},
                               o);
  EXPECT_NE(r.err.find("logbook-report: warning: standard output: Broken pipe"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("status 0\n"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir + "/out/results.txt"));
  // An export's output is its work: there it stays an error.
  r = report_test::run_report({"show", "RA1B.log"}, o);
  EXPECT_EQ(r.status, 2);
}

// A results directory that is a mount point, and a run from a directory whose path is longer than the
// system takes, are refused with a message that says so, nothing written.
TEST(JudgeCommand, AMountPointAndAnOverLongPathAreRefusedWithAMessageThatSaysSo) {
  TempDir tmp;
  const std::string dir = tmp.path().string();
  good_reports(dir);
  // A path deeper than PATH_MAX, made and entered step by step (a shell's cd keeps the whole path).
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "needs python3 to enter the deep directory";
  const std::string script =
      "import os, shutil, sys\n"
      "top = sys.argv[1]\n"
      "os.chdir(top)\n"
      "for i in range(22):\n"
      "    os.mkdir('d' * 200)\n"
      "    os.chdir('d' * 200)\n"
      "for f in ('RA1A.log', 'RA1B.log'):\n"
      "    shutil.copyfile(os.path.join(top, f), f)\n"
      "os.execv(sys.argv[2], [sys.argv[2], 'judge', '--out', 'out', 'RA1A.log', 'RA1B.log'])\n";
  report_test::Run r =
      report_test::run_program("/usr/bin/python3", {"-c", script, dir, LOGBOOK_REPORT_BINARY});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("out: its full path is longer than the system takes (4096 bytes); run the judge from "
                       "a directory less deep"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find(".: File name too long"), std::string::npos) << r.err;

  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  fs::create_directory(dir + "/mounted");
  if (::mount("tmpfs", (dir + "/mounted").c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{dir + "/mounted"};
  r = judge({"--out", "mounted", "."}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("mounted: a mount point; the results directory is replaced whole, so give a directory "
                       "in it, such as mounted/results"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_empty(dir + "/mounted"));
  r = judge({"--out", "mounted/results", "."}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
