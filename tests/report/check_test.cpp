// check: each small log with one fault gives exactly that finding on the right line; a clean log gives none.
#include "report/check.h"

#include <gtest/gtest.h>

#include <functional>

#include "logfile/dupe_window.h"
#include "logfile/line_check.h"
#include "tests/report/report_builder.h"

namespace {

using report::Finding;
using report::Severity;
using report_test::line;
using report_test::team;

// Four contacts with a sound relay chain: each Sent is the last three digits received on the line before,
// then the serial before plus one.
logfile::Report clean() {
  return team({"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001002", "003 1204 RK3D 001003 001003",
               "004 1210 RK3E 003004 003004"});
}

std::vector<Finding> check(const logfile::Report& r, int window = report::kDefaultDupeWindow) {
  logfile::Decoded d;
  d.report = r;
  d.record_bytes = logfile::kRecordsSize;
  d.entries = 3;
  if (r.lines.size() > logfile::kMaxLines) d.fault = logfile::Fault::too_many_lines;
  return report::check_report(d, {window});
}

TEST(Check, ACleanLogHasNoFinding) {
  EXPECT_TRUE(check(clean()).empty());
  logfile::Report n = clean();
  n.call.replace(16, 4, "NA1A");  // a call sign that begins with N is one
  EXPECT_TRUE(check(n).empty());
}

TEST(Check, EachFaultIsFoundOnceOnItsLine) {
  struct Case {
    const char* name;
    std::function<void(logfile::Report&)> fault;
    std::size_t line;
    Severity severity;
    const char* message;
  } cases[] = {
      {"NN not digits", [](auto& r) { r.lines[1] = line("0a2 1203 RK3C 002001 001002"); }, 2, Severity::error,
       "NN \"0a2\" is not three digits"},
      {"NN jumps", [](auto& r) { r.lines[2].text[2] = '4', r.lines[3].text[2] = '5'; }, 3, Severity::error,
       "NN 004 should be 003"},
      {"numbered from 002",
       [](auto& r) {
         for (auto& l : r.lines) ++l.text[2];
       },
       1, Severity::error, "NN 002 should be 001 (the first line)"},
      {"Time not digits", [](auto& r) { r.lines[1].text[6] = 'x'; }, 2, Severity::error,
       "Time \"12x3\" is not four digits"},
      {"Time out of range", [](auto& r) { r.lines[1] = line("002 1261 RK3C 002001 001002"); }, 2,
       Severity::error, "Time 1261 is not a valid time"},
      {"hour out of range", [](auto& r) { r.lines[3] = line("004 2410 RK3E 003004 003004"); }, 4,
       Severity::error, "Time 2410 is not a valid time"},
      {"Time goes back", [](auto& r) { r.lines[2] = line("003 1159 RK3D 001003 001003"); }, 3,
       Severity::warning, "Time 1159 is earlier than 1203 on the line before"},
      {"empty line", [](auto& r) { r.lines.push_back(line("005 1210 R    000000 004005")); }, 5,
       Severity::warning, "not a contact: the empty line"},
      {"keyword ZEBU", [](auto& r) { r.lines.push_back(line("005 1211 ZEBU 000000 004005")); }, 5,
       Severity::warning, "not a contact: the keyword ZEBU"},
      {"keyword DUP3", [](auto& r) { r.lines.push_back(line("005 1211 DUP3 000000 004005")); }, 5,
       Severity::warning, "not a contact: the keyword DUP3"},
      {"last line cut", [](auto& r) { r.lines[3] = line("004 1210 RK3E 003004 003"); }, 4, Severity::warning,
       "holds only 24 of 27 characters (Sent cut short)"},
      {"long line", [](auto& r) { r.lines[1].stored_length = 31; }, 2, Severity::warning,
       "holds 31 characters; logbook keeps only the first 27"},
      {"Call punctuation", [](auto& r) { r.lines[1].text[11] = '-'; }, 2, Severity::error,
       "Call \"RK-C\" holds characters other than letters and digits"},
      {"Call inner blank", [](auto& r) { r.lines[1].text[10] = ' '; }, 2, Severity::error,
       "Call \"R 3C\" holds characters"},
      {"Call blank", [](auto& r) { r.lines[1] = line("002 1203      002001 001002"); }, 2, Severity::error,
       "Call is blank"},
      {"Received not digits", [](auto& r) { r.lines[1].text[18] = 'a'; }, 2, Severity::error,
       "Received \"0020a1\" is not six digits"},
      {"Sent not digits", [](auto& r) { r.lines[1].text[26] = ' '; }, 2, Severity::error,
       "Sent \"00100 \" is not six digits"},
      {"stale Sent after a corrected Received", [](auto& r) { r.lines[1].text[19] = '9'; }, 3,
       Severity::error,
       "relay chain broken: Sent 001003 should be 009003 (009 received on line 2, serial 002 + 1)"},
      {"serial jumps",
       [](auto& r) { r.lines[2].text[26] = '9', r.lines[3] = line("004 1210 RK3E 003004 003010"); }, 3,
       Severity::error, "Sent 001009 should be 001003"},
      {"first line's Sent and Received swapped",
       [](auto& r) { r.lines[0] = line("001 1200 RK3B 000001 002001"); }, 1, Severity::warning,
       "Sent should be 000001"},
      {"dupe", [](auto& r) { std::memcpy(&r.lines[2].text[9], "RK3B", 4); }, 3, Severity::warning,
       "dupe: RK3B again 4 minutes after line 1 (window 5 minutes)"},
      {"claimed points differ", [](auto& r) { r.rezult.back() = '5'; }, 0, Severity::warning,
       "claimed points 5 differ from the 4 contact lines"},
      {"short name", [](auto& r) { report_test::set(r.members[0].full_name, "Ivan"); }, 0, Severity::error,
       "entry check: member 1's full name has fewer than 5 characters"},
      {"birth date", [](auto& r) { report_test::set(r.members[0].birth_date, "12/05/80"); }, 0,
       Severity::error, "member 1's date of birth is not written DD.MM.YY"},
      {"position 0", [](auto& r) { r.position.replace(18, 2, "0 "); }, 0, Severity::error,
       "position number 0 is not 1 to 35"},
      {"position 36", [](auto& r) { r.position.replace(18, 2, "36"); }, 0, Severity::error,
       "position number 36 is not 1 to 35"},
      {"points 401", [](auto& r) { r.rezult.replace(17, 3, "401"); }, 0, Severity::error,
       "claimed points 401 are not 1 to 400"},
      {"name of blanks", [](auto& r) { report_test::set(r.members[0].full_name, "Ivan      "); }, 0,
       Severity::error, "entry check: member 1's full name has fewer than 5 characters"},
      {"no call sign", [](auto& r) { r.call.replace(16, 4, "NONE"); }, 0, Severity::error,
       "the team call sign is NONE"},
      {"blank call sign", [](auto& r) { r.call.resize(16); }, 0, Severity::error,
       "the team call sign is blank"},
      {"call sign after a blank", [](auto& r) { r.call.replace(16, 4, " UA1"); }, 0, Severity::error,
       "the team call sign is blank or begins with a blank"},
  };
  for (const Case& c : cases) {
    logfile::Report r = clean();
    c.fault(r);
    std::vector<Finding> found = check(r);
    ASSERT_EQ(found.size(), 1u) << c.name << ": " << (found.empty() ? "" : found[0].message);
    EXPECT_EQ(found[0].line, c.line) << c.name;
    EXPECT_EQ(found[0].severity, c.severity) << c.name;
    EXPECT_NE(found[0].message.find(c.message), std::string::npos) << c.name << ": " << found[0].message;
  }
}

TEST(Check, TheSerialAfter999Is000AndAFirstLineNot000001IsWarnedOnce) {
  logfile::Report r = clean();
  r.lines[0] = line("001 1200 RK3B 000001 000997"), r.lines[1] = line("002 1203 RK3C 002001 001998");
  r.lines[2] = line("003 1204 RK3D 001003 001999"), r.lines[3] = line("004 1210 RK3E 003004 003001");
  std::vector<Finding> found = check(r);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].line, 1u);
  EXPECT_EQ(found[0].severity, Severity::warning);
  EXPECT_EQ(found[0].message, "Sent should be 000001");
  EXPECT_EQ(found[1].line, 4u);
  EXPECT_NE(found[1].message.find("Sent 003001 should be 003000"), std::string::npos) << found[1].message;
}

TEST(Check, MoreLinesThanTheProgramLoadsIsAnErrorOfTheFile) {
  logfile::Report r = team({"001 1200 RK3B 000001 000001"}, 400);
  for (int i = 2; i <= 401; ++i) {
    char text[28];
    std::snprintf(text, sizeof text, "%03d 1200 R%03d 000001 001%03d", i, i, i);
    r.lines.push_back(line(text));
  }
  r.lines.back() = line("401 1200 R    000000 001401");
  std::vector<Finding> found = check(r);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].line, 0u);
  EXPECT_NE(found[0].message.find("401 log lines, more than the 400 logbook loads"), std::string::npos);
  EXPECT_EQ(found[1].line, 401u);  // the empty line
}

TEST(Check, FindingsComeInLineOrderWithTheFilesFirst) {
  logfile::Report r = clean();
  std::memcpy(&r.lines[2].text[9], "RK3B", 4);  // line 3 a dupe of line 1, found after the lines' own checks
  r.lines[1].text[26] = 'x';                    // line 2's Sent no digits
  r.position.replace(18, 2, "0 ");              // and the entry check fails
  std::vector<Finding> found = check(r);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].line, 0u);
  EXPECT_EQ(found[1].line, 2u);
  EXPECT_EQ(found[2].line, 3u);
}

// The line check of logfile/, called on one line with the line before it as the editor calls it, gives
// the same messages as check does for that line in the whole log (the dupe rule aside).
TEST(LineCheck, OneLineAloneGetsCheckSMessagesForIt) {
  const logfile::Report logs[] = {
      team({"0a1 2575 RK-C 12a456 00100 ", "002 1203 RK3C 002001 001002", "004 1159 R    000000 009009",
            "005 1200 ZEBU 000000 004005", "006 12"}),
      team({"001 1200 RK3B 000001 000001", "002 1203 RK3C 009001 001002", "003 1204 RK3D 001003 001003",
            "004 1204      001003 003004"}),
  };
  for (const logfile::Report& r : logs) {
    std::vector<Finding> all = check(r);
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
      std::vector<std::string> expected, got;
      for (const Finding& f : all)
        if (f.line == i + 1 && f.message.rfind("dupe:", 0) != 0) expected.push_back(f.message);
      for (const logfile::LineFinding& f :
           logfile::check_line(i, r.lines[i], i > 0 ? &r.lines[i - 1] : nullptr))
        got.push_back(f.message);
      EXPECT_EQ(got, expected) << "line " << i + 1;
    }
  }
}

// Each finding's kind and the short note a status line shows, with the line before it.
TEST(LineCheck, EachFindingHasItsKindAndAShortNote) {
  using logfile::LineFault;
  struct Case {
    const char* before;  // nullptr: the first line
    const char* line;
    std::size_t index;
    LineFault fault;
    const char* note;
  } cases[] = {
      {nullptr, "002 1200 RK3B 000001 000001", 0, LineFault::nn_out_of_order, "NN 002 should be 001"},
      {nullptr, "0a1 1200 RK3B 000001 000001", 0, LineFault::nn_not_digits, "NN \"0a1\" is not three digits"},
      {"030 1200 RK3B 000001 000001", "031 2575 RK3C 000001 001002", 30, LineFault::time_invalid,
       "Time 2575 is not HHMM"},
      {"030 1200 RK3B 000001 000001", "031 12 5 RK3C 000001 001002", 30, LineFault::time_not_digits,
       "Time \"12 5\" is not HHMM"},
      {"030 1200 RK3B 000001 000001", "031 1159 RK3C 000001 001002", 30, LineFault::time_earlier,
       "time earlier than line 030"},
      {"030 1200 RK3B 000002 001002", "031 1201 RK3C 000001 001003", 30, LineFault::relay_broken,
       "Sent should be 002003"},
      {"001 1200 RK3B 000001 000001", "002 1201 R.3C 000001 001002", 1, LineFault::call_not_plain,
       "Call \"R.3C\" is not letters and digits"},
      {"001 1200 RK3B 000001 000001", "002 1201      000001 001002", 1, LineFault::call_blank,
       "Call is blank"},
      {"001 1200 RK3B 000001 000001", "002 1201 RK3C 00x001 001002", 1, LineFault::received_not_digits,
       "Received \"00x001\" is not six digits"},
      {"001 1200 RK3B 000001 000001", "002 1201 RK3C 000001 0010 2", 1, LineFault::sent_not_digits,
       "Sent \"0010 2\" is not six digits"},
      {"001 1200 RK3B 000001 000001", "002 1201 R    000000 001002", 1, LineFault::empty_line,
       "not a contact: the empty line"},
      {"001 1200 RK3B 000001 000001", "002 1201 DUP3 000000 001002", 1, LineFault::keyword_line,
       "not a contact: the keyword DUP3"},
      {"001 1200 RK3B 000001 000001", "002 1201 RK3C 000001 0010", 1, LineFault::cut_short,
       "the line holds only 25 of 27 characters"},
  };
  for (const Case& c : cases) {
    logfile::Line before = c.before ? line(c.before) : logfile::Line{};
    std::vector<logfile::LineFinding> found =
        logfile::check_line(c.index, line(c.line), c.before ? &before : nullptr);
    ASSERT_EQ(found.size(), 1u) << c.line << ": " << (found.empty() ? "" : found[0].message);
    EXPECT_EQ(found[0].fault, c.fault) << c.line;
    EXPECT_EQ(found[0].note, c.note) << c.line;
  }
}

// The short notes stay short whatever the columns hold: within 60 columns for bytes of every kind.
TEST(LineCheck, NotesStayWithinSixtyColumns) {
  for (int b = 0; b < 256; ++b) {
    logfile::Line l = line("001 1200 RK3B 000001 000001");
    for (std::size_t k = 0; k < logfile::kLineLen; ++k)
      if (k % 5 != 3) l.text[k] = static_cast<char>(b);
    l.stored_length = static_cast<std::size_t>(b) % 40;
    for (const logfile::LineFinding& f : logfile::check_line(399, l, &l)) {
      std::size_t columns = 0;  // UTF-8 characters: every CP866 glyph is one column
      for (char c : f.note) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(columns, 60u) << f.note;
    }
  }
}

TEST(DupeWindow, OnlyTheLatestEarlierLineOfTheWholeCallCounts) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int window;
    std::vector<std::size_t> dupes;  // indexes of repeating lines
  } cases[] = {
      {"4 minutes of 5", {"001 1200 RK3B 000001 000001", "002 1204 RK3B 000001 001002"}, 5, {1}},
      {"5 minutes of 5", {"001 1200 RK3B 000001 000001", "002 1205 RK3B 000001 001002"}, 5, {}},
      {"window 0", {"001 1200 RK3B 000001 000001", "002 1200 RK3B 000001 001002"}, 0, {}},
      {"across the hour", {"001 0959 RK3B 000001 000001", "002 1001 RK3B 000001 001002"}, 5, {1}},
      // The log keeps no date: the times are compared the shorter way round 00:00, whichever comes first.
      {"across midnight", {"001 2358 RK3B 000001 000001", "002 0001 RK3B 000001 001002"}, 5, {1}},
      {"across midnight, the window's length",
       {"001 2358 RK3B 000001 000001", "002 0003 RK3B 000001 001002"},
       5,
       {}},
      {"a repeat earlier in the day", {"001 0001 RK3B 000001 000001", "002 2358 RK3B 000001 001002"}, 5, {1}},
      {"latest earlier only",
       {"001 1200 RK3B 000001 000001", "002 1230 RK3B 000001 001002", "003 1202 RK3B 000001 001003"},
       5,
       {}},
      {"a shorter call is another call",
       {"001 1200 RK3B 000001 000001", "002 1201 K3B  000001 001002"},
       5,
       {}},
      {"keyword lines are no contacts",
       {"001 1200 ZEBU 000001 000001", "002 1201 ZEBU 000001 001002"},
       5,
       {}},
      {"a bad time compares with nothing",
       {"001 1200 RK3B 000001 000001", "002 12x1 RK3B 000001 001002"},
       5,
       {}},
  };
  for (const Case& c : cases) {
    logfile::Report r = team({});
    for (const std::string& l : c.lines) r.lines.push_back(line(l));
    std::vector<std::size_t> got;
    for (const report::Dupe& d : report::find_dupes(r, c.window)) got.push_back(d.line);
    EXPECT_EQ(got, c.dupes) << c.name;
  }
}

}  // namespace
