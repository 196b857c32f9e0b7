// What the judge writes: a team's UBN report with every line not credited beside the partner's line, the
// UBN file names, and a page that holds what the reports hold as text only and loads nothing from elsewhere.
#include <gtest/gtest.h>

#include "report/judge/html.h"
#include "report/judge/score.h"
#include "report/judge/text.h"
#include "report/judge/ubn.h"
#include "tests/report/judge_fixture.h"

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

}  // namespace
