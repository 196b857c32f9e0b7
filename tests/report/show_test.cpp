// show: the text fits 80 columns whatever the records hold, the JSON Lines parse back with every field,
// the CSV quotes what needs quoting; all of it UTF-8 with no control byte from the file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "report/export/csv.h"
#include "report/show_json.h"
#include "report/show_text.h"
#include "tests/report/report_builder.h"

namespace {

report::ReportFile file_of(const logfile::Report& r, std::string path = "RK3A.log") {
  report::ReportFile f;
  f.path = std::move(path);
  f.decoded.report = r;
  return f;
}

std::size_t columns(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(ShowText, HoldsTheWholeReportInUtf8) {
  logfile::Report r = report_test::team({"001 1200 RK3B 000001 000001", "002 1203 R    000000 001002"}, 1);
  std::string text = report::show_text(file_of(r));
  for (const char* part : {"RK3A.log\n========\n", "  Call sign          RK3A\n", "  Position number    5\n",
                           "  Claimed points     1\n", "Member 1\n  Full name          Щукин Юрий Ёжиков\n",
                           "  QTH                Москва\n", "  Sports rank        КМС\n",
                           "Member 3\n  Full name          Smith John\n",
                           "Log: 2 lines, 1 contact\n  Line  NN   Time  Call  Received  Sent\n",
                           "     1  001  1200  RK3B  000001    000001\n",
                           "     2  002  1203  R     000000    001002  not a contact\n"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(ShowText, NoLineIsWiderThan80ColumnsAndNoControlByteGetsOut) {
  logfile::Report r = report_test::team({"001 1200 RK3B 000001 000001"});
  std::memset(r.members[0].full_name, static_cast<char>(0x99),
              sizeof r.members[0].full_name);  // 80 x Щ, no NUL
  for (std::size_t i = 0; i < sizeof r.members[1].qth; ++i) r.members[1].qth[i] = (i % 7 == 6) ? ' ' : '\x1B';
  r.lines[0].text[10] = '\x07';
  std::string text = report::show_text(file_of(r, std::string(100, 'd') + "/RK3A.log"));
  for (const std::string& l : lines_of(text)) EXPECT_LE(columns(l), 80u) << l;
  for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  std::string name;
  for (int i = 0; i < 80; ++i) name += "Щ";
  std::string joined;  // the name, wrapped over lines of the value column
  for (const std::string& l : lines_of(text))
    if (l.find("ЩЩЩ") != std::string::npos) joined += l.substr(l.find("Щ"));
  EXPECT_EQ(joined, name);
}

// The position number and the claimed points as numbers the way the entry check reads them: blanks and a
// sign first, the digits up to the first other character, wrapped to 16 bits; null where no digit stands.
TEST(ShowJson, EntryNumbersAsTheEntryCheckReadsThem) {
  struct Case {
    const char* value;
    nlohmann::json number;
    const char* text;
  } cases[] = {{"5 ", 5, "5"},    {"  12abc", 12, "12abc"}, {"-3", -3, "-3"},       {"70000", 4464, "70000"},
               {"", nullptr, ""}, {"x5", nullptr, "x5"},    {"- 5", nullptr, "- 5"}};
  for (const Case& c : cases) {
    logfile::Report r = report_test::team({});
    r.position.replace(logfile::kPositionValue, std::string::npos, c.value);
    r.rezult.replace(logfile::kRezultValue, std::string::npos, c.value);
    nlohmann::json entry = nlohmann::json::parse(report::show_json(file_of(r, "RK3A.log")))["entry"];
    EXPECT_EQ(entry["position"], c.number) << c.value;
    EXPECT_EQ(entry["claimed_points"], c.number) << c.value;
    EXPECT_EQ(entry["position_text"], c.text) << c.value;
    EXPECT_EQ(entry["claimed_points_text"], c.text) << c.value;
  }
}

TEST(ShowJson, OneObjectPerFileWithEveryField) {
  logfile::Report r = report_test::team({"001 1200 RK3B 000001 000001", "002 1203 DUP3 000000 001002"}, 1);
  std::string line = report::show_json(file_of(r, "dir/\xFF.log"));
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  nlohmann::json j = nlohmann::json::parse(line);
  EXPECT_EQ(j["file"], "dir/\\xff.log");  // a byte that is no UTF-8 is shown as \xff, as everywhere
  EXPECT_EQ(j["team"], "RK3A");
  EXPECT_EQ(j["entry"], nlohmann::json({{"call_sign", "RK3A"},
                                        {"position", 5},
                                        {"position_text", "5"},
                                        {"claimed_points", 1},
                                        {"claimed_points_text", "1"}}));
  ASSERT_EQ(j["members"].size(), 3u);
  EXPECT_EQ(j["members"][0], nlohmann::json({{"full_name", "Щукин Юрий Ёжиков"},
                                             {"birth_date", "12.05.80"},
                                             {"qth", "Москва"},
                                             {"rank", "КМС"},
                                             {"call_sign", "ua3aaa"}}));
  EXPECT_EQ(j["members"][2]["call_sign"], "");
  ASSERT_EQ(j["lines"].size(), 2u);
  EXPECT_EQ(j["lines"][0], nlohmann::json({{"line", 1},
                                           {"nn", "001"},
                                           {"time", "1200"},
                                           {"call", "RK3B"},
                                           {"received", "000001"},
                                           {"sent", "000001"},
                                           {"contact", true}}));
  EXPECT_EQ(j["lines"][1]["contact"], false);
}

TEST(ShowCsv, QuotesWhatNeedsQuotingAndEndsLinesInCrLf) {
  logfile::Report r = report_test::team({"001 1200 RK3B 000001 000001", "002 1203 R    000000 001002"});
  EXPECT_EQ(report::csv_header(), "file,team,nn,time,call,received,sent\r\n");
  EXPECT_EQ(report::csv_rows(file_of(r, "a,\"b\".log"), false),
            "\"a,\"\"b\"\".log\",RK3A,001,1200,RK3B,000001,000001\r\n"
            "\"a,\"\"b\"\".log\",RK3A,002,1203,R,000000,001002\r\n");
  EXPECT_EQ(report::csv_rows(file_of(r), true), "RK3A.log,RK3A,001,1200,RK3B,000001,000001\r\n");
}

}  // namespace
