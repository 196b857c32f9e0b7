// What the judge writes: a team's UBN report with every line not credited beside the partner's line, the
// UBN file names, and a page that holds what the reports hold as text only and loads nothing from elsewhere.
#include <gtest/gtest.h>

#include "report/judge/charts.h"
#include "report/judge/columns.h"
#include "report/judge/csv.h"
#include "report/judge/html.h"
#include "report/judge/published.h"
#include "report/judge/reasons.h"
#include "report/judge/reverse_log.h"
#include "report/judge/score.h"
#include "report/judge/text.h"
#include "report/judge/ubn.h"
#include "report/language.h"
#include "tests/report/judge_fixture.h"
#include "tests/report/report_builder.h"

namespace {

using namespace report::judge;

// The lines of the section headed `title`, up to the next empty line.
std::vector<std::string> section(const std::string& text, const std::string& title) {
  std::vector<std::string> out;
  std::size_t at = text.find("\n" + title);
  if (at == std::string::npos) return out;
  at = text.find('\n', at + 1);
  at = text.find('\n', at + 1);  // past the column heads
  for (std::size_t end; at != std::string::npos && (end = text.find('\n', at + 1)) != std::string::npos;
       at = end) {
    std::string line = text.substr(at + 1, end - at - 1);
    if (line.empty()) break;
    out.push_back(line);
  }
  return out;
}

TEST(JudgeUbn, EveryLineNotCreditedWithTheReasonAndTheOtherLineBesideIt) {
  auto teams = judge_test::every_class();
  Options o;
  std::string ubn = ubn_text(teams, judge(teams, o), 0, o);
  EXPECT_EQ(
      section(ubn, "Not credited: 4 lines"),
      (std::vector<std::string>{
          "   2  002 1210 RA1B 100999 200002  RA1B    2  002 1210 RA1A 200002 100002  wrong received "
          "exchange: "
          "received 100999, sent 100002",
          "   5  005 1240 RA1C 300001 200005  RA1C    1  001 1252 RA1A 200005 300009  not in log: RA1C "
          "logged "
          "RA1A 12 minutes off, at 1252",
          "   6  006 1233 UA9X 777777 200006  RA1A    4  004 1230 UA9X 777777 200004  dupe: UA9X again 3 "
          "minutes after line 4",
          "   7  007 1300 RA1V 100003 200007  RA1B    3  003 1301 RA1A 200007 100003  busted call: logged "
          "RA1V, "
          "was RA1B",
      }))
      << ubn;
  auto listed = section(ubn, "Credited, listed for the judges: 3 lines");
  ASSERT_EQ(listed.size(), 3u) << ubn;
  EXPECT_NE(listed[0].find("unverified: the report of RA1D was not checked (written with another key)"),
            std::string::npos);
  EXPECT_NE(listed[1].find("not submitted: UA9X sent no report; unique"), std::string::npos);
  EXPECT_EQ(ubn.find("001 1200 RA1B"), std::string::npos) << "a confirmed line is not listed";

  // Contacts with teams that sent no report, removed, are lost.
  o.count_not_submitted = false;
  ubn = ubn_text(teams, judge(teams, o), 0, o);
  EXPECT_EQ(section(ubn, "Not credited: 6 lines").size(), 6u) << ubn;
  EXPECT_EQ(section(ubn, "Credited, listed for the judges: 1 line").size(), 1u) << ubn;
}

TEST(JudgeUbn, FileNamesAreNeverPaths) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"RA1A", "RA1A.txt"}, {"ra1a", "RA1A.txt"}, {"../X", "%2E%2E%2FX.txt"},
      {"A B", "A%20B.txt"}, {"/", "%2F.txt"},     {std::string("\x80\x00", 2), "%80%00.txt"},
  };
  for (const auto& [call, want] : names) EXPECT_EQ(ubn_file_name(call), want) << call;
}

TEST(JudgePage, WhatTheReportsHoldIsEscapedAndNothingIsLoadedFromElsewhere) {
  auto teams = judge_test::every_class();
  std::strcpy(teams[0].report->members[0].full_name, "<script>alert(1)</script> & \"Co\"");
  teams[1].call = "<b>";
  teams[3].reason = "<img src=\"x\">";
  Options o;
  std::string page = results_html(teams, judge(teams, o), o);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Co&quot;"), std::string::npos);
  // The page quotes its attributes, and a quote in text is escaped: no attribute can name another file.
  for (const char* outside : {"src=\"", "href=\"", "url(", "@import", "<link", "<iframe", "<object"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  for (std::size_t at = page.find("http"); at != std::string::npos; at = page.find("http", at + 1))
    EXPECT_EQ(page.compare(at, 26, "http://www.w3.org/2000/svg"), 0) << page.substr(at, 40);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
}

TEST(JudgeUbn, TheHeaderNamesTheClaimTheReductionTheShareCrossCheckedAndTheClock) {
  auto teams = judge_test::every_class();
  teams[0].report->rezult = "Claimed points - 8 ";
  Options o;
  Results r = judge(teams, o);
  const std::string ubn = ubn_text(teams, r, 0, o);
  // Four of the eight contact lines name a team whose report was checked: the confirmed, the wrong
  // exchange, the not-in-log and the busted one.
  EXPECT_NE(ubn.find("Claimed 8, score " + std::to_string(r.teams[0].tally.score) + ", reduction " +
                     percent(8 - r.teams[0].tally.score, 8) + "; 50.0% of the contact lines cross-checked"),
            std::string::npos)
      << ubn;
  EXPECT_NE(ubn.find("clock not estimated ("), std::string::npos) << ubn;
  EXPECT_EQ(ranking_row(teams[0], r.teams[0])[kClock], "not estimated");
  EXPECT_NE(results_csv(teams, r).find(",not estimated,"), std::string::npos) << results_csv(teams, r);
  r.teams[0].clock_offset = 12;
  r.teams[0].clock_pairs = 18;
  EXPECT_NE(ubn_text(teams, r, 0, o).find("\nclock 12 min slow (from 18 contacts)\n"), std::string::npos);
  EXPECT_EQ(ranking_row(teams[0], r.teams[0])[kClock], "12 min slow");
  r.teams[0].clock_offset = -3;
  EXPECT_EQ(ranking_row(teams[0], r.teams[0])[kClock], "3 min fast");
  r.teams[0].clock_offset = -180;
  EXPECT_NE(ubn_text(teams, r, 0, o).find("\nclock 180 min fast (from 18 contacts; local time?)\n"),
            std::string::npos);
  r.teams[0].clock_drift = ClockDrift{-1, -6, 10 * 60, 13 * 60};
  EXPECT_NE(ubn_text(teams, r, 0, o).find("\nclock 1 min fast at 1000, 6 min fast at 1300 (from 18 contacts"),
            std::string::npos)
      << ubn_text(teams, r, 0, o);
  EXPECT_EQ(ranking_row(teams[0], r.teams[0])[kClock], "1 min fast to 6 min fast");
}

TEST(JudgeUbn, WhatOthersLostWithYouShowsTheirLineAndYours) {
  auto teams = judge_test::every_class();
  Options o;
  Results r = judge(teams, o);
  auto text = [&](int team, int line) { return line_text(teams[team].report->lines[line]); };
  struct Case {
    int team;           // whose UBN report
    std::string entry;  // the other team's line and this team's, as the section shows them
  };
  const std::vector<Case> cases = {
      // RA1A's not-in-log line names RA1C, whose own line lies 12 minutes off: RA1C's UBN shows both lines.
      {2, "RA1A    5  " + text(0, 4) + "     1  " + text(2, 0) + "  not in log"},
      // RA1A's busted call (RA1V for RA1B): RA1B's UBN shows RA1A's line and its own line 3 it was.
      {1, "RA1A    7  " + text(0, 6) + "     3  " + text(1, 2) + "  busted call"},
      // And the other way round: RA1C's own line, 12 minutes off RA1A's, is not in RA1A's log either.
      {0, "RA1C    1  " + text(2, 0) + "     5  " + text(0, 4) + "  not in log"},
  };
  for (const Case& c : cases) {
    const std::string ubn = ubn_text(teams, r, c.team, o);
    const std::size_t at = ubn.find("\nWhat others lost with you: 1 line\n");
    ASSERT_NE(at, std::string::npos) << ubn;
    EXPECT_NE(ubn.find("\n" + c.entry, at), std::string::npos) << ubn;
    EXPECT_EQ(ubn.find("wrong received exchange", at), std::string::npos)
        << "a wrong exchange is the receiver's own";
  }
}

TEST(JudgeWriters, TitleDateAndOneMinuteAsOneMinute) {
  auto teams = judge_test::every_class();
  Options o;
  o.time_window = 1;
  o.dupe_window = 1;
  Results r = judge(teams, o);
  Publication pub;
  pub.title = "Кубок <Радио> 2026";
  pub.date = "2026-12-20";
  const std::string text = results_text(teams, r, o, pub);
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)), "Кубок <Радио> 2026\n2026-12-20");
  EXPECT_NE(text.find("time window 1 minute, "), std::string::npos) << text;
  EXPECT_NE(text.find("dupe window 1 minute;"), std::string::npos) << text;
  EXPECT_EQ(text.find("1 minutes"), std::string::npos) << text;
  const std::string page = results_html(teams, r, o, pub);
  EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(page.find("<h1>Кубок &lt;Радио&gt; 2026</h1>\n<p class=\"date\">2026-12-20</p>"),
            std::string::npos);
  EXPECT_NE(page.find("<title>Кубок &lt;Радио&gt; 2026</title>"), std::string::npos);
  EXPECT_NE(results_text(teams, r, o).rfind("Contest results\n", 0), std::string::npos)
      << "the default title";
}

TEST(JudgeWriters, TheFilesNotJudgedAndTheNotesAreListedAndFileNamesShownEscaped) {
  auto teams = judge_test::every_class();
  teams[3].file = "reports/RA1D\x1b]0;owned\x07.log";
  Options o;
  Results r = judge(teams, o);
  Publication pub;
  pub.not_judged = {{"old/RA1B.log", "replaced by RA1B.log"}};
  pub.notes = {"", "", "the entry holds no call sign: judged as RA1C, the call sign of its file name", ""};
  const std::string text = results_text(teams, r, o, pub), csv = results_csv(teams, r, pub),
                    page = results_html(teams, r, o, pub);
  for (const std::string* out : {&text, &csv, &page}) {
    EXPECT_EQ(out->find('\x1b'), std::string::npos);
    EXPECT_NE(out->find("RA1D\\x1b]0;owned\\x07.log"), std::string::npos);
    EXPECT_NE(out->find("old/RA1B.log"), std::string::npos);
    EXPECT_NE(out->find("replaced by RA1B.log"), std::string::npos);
  }
  EXPECT_NE(text.find("\nNot judged\n  old/RA1B.log: replaced by RA1B.log\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nNotes\n  RA1C  RA1C.log: the entry holds no call sign: judged as RA1C"),
            std::string::npos)
      << text;
  EXPECT_NE(csv.find(",old/RA1B.log,not judged: replaced by RA1B.log\r\n"), std::string::npos) << csv;
  EXPECT_NE(ubn_text(teams, r, 2, o, ubn_index(teams, r), pub).find("\nNote: the entry holds no call sign"),
            std::string::npos);
}

TEST(JudgeReverseLogs, EachCallWithoutAReportInTimeOrderWithItsSerialsAndTheLinksThatDoNotHold) {
  // UA9X sent no report. In time order it sent 001, 002 (following from what RA1A sent it), 003 (not
  // following from what RA1B sent it: a relay link that does not hold), then 002 again (out of order).
  // RA1C's clock is 10 minutes slow: its line at 1205 lies at 1215.
  std::vector<Team> teams = {
      judge_test::team("RA1A", {"001 1200 UA9X 000001 555111"}),
      judge_test::team("RA1B", {"001 1210 UA9X 111002 000777"}),
      judge_test::team("RA1C", {"001 1205 UA9X 999003 000042", "002 1230 UA9Y 000001 042002"}),
      judge_test::team("RA1D", {"001 1240 UA9X 003002 000001"}),
  };
  Options o;
  Results r = judge(teams, o);
  r.teams[2].clock_offset = 10;
  const std::string text = reverse_logs_text(teams, r);
  const std::size_t x = text.find("\nUA9X: 4 contacts\n"), y = text.find("\nUA9Y: 1 contact\n");
  ASSERT_NE(x, std::string::npos) << text;
  ASSERT_NE(y, std::string::npos) << text;
  EXPECT_LT(x, y);
  const std::vector<std::string> rows = {
      "1200     001  RA1A          1  001 1200 UA9X 000001 555111",
      "1210     002  RA1B          1  001 1210 UA9X 111002 000777",
      "1215     003  RA1C          1  001 1205 UA9X 999003 000042",
      "1240     002  RA1D          1  001 1240 UA9X 003002 000001",
  };
  std::size_t at = x;
  for (const std::string& row : rows) {
    std::size_t next = text.find("\n" + row + "\n", at);
    EXPECT_NE(next, std::string::npos) << row << "\n" << text;
    at = next == std::string::npos ? at : next;
  }
  EXPECT_NE(
      text.find("relay link from serial 002 to 003 does not hold: RA1C line 1 received 999003, RA1B line 1 "
                "sent 000777, so the call should have sent 777003"),
      std::string::npos)
      << text;
  EXPECT_EQ(text.find("relay link from serial 001 to 002"), std::string::npos) << "555 was passed on" << text;
  EXPECT_NE(
      text.find(
          "serial 002 at 1240 (RA1D line 1) comes after serial 003 at 1215 (RA1C line 1): out of order"),
      std::string::npos)
      << text;
}

// The x of an SVG attribute in the element that starts at `at`.
double attribute(const std::string& svg, std::size_t at, const std::string& name) {
  std::size_t p = svg.find(" " + name + "=\"", at);
  return std::stod(svg.substr(p + name.size() + 3));
}

TEST(JudgePage, ThePointsChartShowsEachValueAndANegativeScoreLeftOfZero) {
  auto teams = judge_test::every_class();
  teams[0].report->rezult = "Claimed points - 8 ";
  Options o;
  o.nil_penalty = 20;  // RA1A's one not-in-log line takes its score below zero
  Results r = judge(teams, o);
  ASSERT_LT(r.teams[0].tally.score, 0);
  const std::string svg = points_chart(teams, r);
  const double zero = attribute(svg, svg.find("<line class=\"zero\""), "x1");
  std::size_t group = svg.find("<g><title>RA1A:");
  ASSERT_NE(group, std::string::npos) << svg;
  const std::size_t credited = svg.find("<rect class=\"credited\"", group);
  const double x = attribute(svg, credited, "x"), w = attribute(svg, credited, "width");
  EXPECT_LT(x, zero);
  EXPECT_NEAR(x + w, zero, 0.1) << "the bar ends at zero";
  const std::string score = ">" + std::to_string(r.teams[0].tally.score) + "</text>";
  EXPECT_NE(svg.find(score, group), std::string::npos) << "the value beside the bar";
  EXPECT_NE(svg.find(">8</text>", group), std::string::npos) << "the claimed value";
  // A positive score starts at zero.
  group = svg.find("<g><title>RA1B:");
  EXPECT_NEAR(attribute(svg, svg.find("<rect class=\"credited\"", group), "x"), zero, 0.1);
}

}  // namespace

namespace {

// Every class's reason in a Russian UBN report, and nothing left in English but what the reports hold.
TEST(JudgeUbn, InRussianEveryClassHasItsReason) {
  auto teams = judge_test::every_class();
  teams[0].report->lines.push_back(report_test::line("010 1320 RA1B 1X0004 200010"));  // an invalid line
  Options o;
  Results r = judge(teams, o);
  std::string why;
  std::optional<report::Language> ru = report::language_of("ru", &why);
  ASSERT_TRUE(ru) << why;
  Publication pub;
  pub.language = *ru;
  const std::string ubn = ubn_text(teams, r, 0, o, ubn_index(teams, r), pub);
  for (const char* reason :
       {"Отчёт UBN команды RA1A", "неверно принят контрольный номер: принято 100999, передано 100002",
        "не проверена: отчёт RA1D не проверен", "корреспондент без отчёта: UA9X не прислал отчёт",
        "нет в отчёте корреспондента: RA1C записал RA1A с расхождением 12 минут, в 1252",
        "повтор: UA9X снова через 3 минуты после строки 4", "искажённый позывной: записано RA1V, было RA1B",
        "неверная строка: принятый номер «1X0004» — не шесть цифр", "Не засчитано: ", "часы ",
        "Место 1 из 3"})
    EXPECT_NE(ubn.find(reason), std::string::npos) << reason << "\n" << ubn;
  for (const char* english : {"not in log", "busted", "dupe", "wrong", "unverified", "not submitted",
                              "invalid", "Place", "clock", "line"})
    EXPECT_EQ(ubn.find(english), std::string::npos) << english << "\n" << ubn;
}

// A count after a preposition takes the case the preposition asks for, in each of Russian's three forms:
// the clock estimated "по 21 связи", "по 22 связям"; the correction "от 1 связи", "от 5 связей".
TEST(JudgeNotes, RussianCountsAfterAPrepositionTakeItsCase) {
  std::string why;
  std::optional<report::Language> ru = report::language_of("ru", &why);
  ASSERT_TRUE(ru) << why;
  struct Case {
    int n;
    const char* clock;     // the team's clock estimated from n pairs
    const char* local;     // the same, three hours off
    const char* settings;  // the correction from n pairs
  } cases[] = {
      {1, "часы верны (по 1 связи)", "часы спешат на 180 мин (по 1 связи; местное время?)", "(от 1 связи)"},
      {2, "часы верны (по 2 связям)", "часы спешат на 180 мин (по 2 связям; местное время?)",
       "(от 2 связей)"},
      {5, "часы верны (по 5 связям)", "часы спешат на 180 мин (по 5 связям; местное время?)",
       "(от 5 связей)"},
      {11, "часы верны (по 11 связям)", "часы спешат на 180 мин (по 11 связям; местное время?)",
       "(от 11 связей)"},
      {21, "часы верны (по 21 связи)", "часы спешат на 180 мин (по 21 связи; местное время?)",
       "(от 21 связи)"},
      {22, "часы верны (по 22 связям)", "часы спешат на 180 мин (по 22 связям; местное время?)",
       "(от 22 связей)"},
  };
  for (const Case& c : cases) {
    TeamResult result;
    result.clock_pairs = c.n;
    result.clock_offset = 0;
    EXPECT_EQ(clock_note(result, *ru), c.clock);
    result.clock_offset = -180;
    EXPECT_EQ(clock_note(result, *ru), c.local);
    result.clock_offset = 0;
    EXPECT_EQ(clock_note(result),
              "clock right (from " + std::to_string(c.n) + (c.n == 1 ? " contact)" : " contacts)"));
    Options o;
    o.clock_min_pairs = c.n;
    EXPECT_NE(rules_line(o, *ru).find(std::string("поправка часов включена ") + c.settings),
              std::string::npos)
        << rules_line(o, *ru);
  }
}

}  // namespace
