// The readers of logs from other programs: Cabrillo and ADIF files written by hand after their published
// specifications, the variants those allow, what does not fit refused by line, and the round trip from
// our own exports back into the same report.
#include <gtest/gtest.h>

#include <cstring>

#include "base/cp866.h"
#include "report/export/adif.h"
#include "report/export/cabrillo.h"
#include "report/export/contacts.h"
#include "report/import/import_log.h"
#include "report/language.h"
#include "tests/report/keyed_team.h"
#include "tests/report/report_builder.h"

namespace {

using report::import::Format;
using report::import::import_log;
using report::import::Imported;
using report::import::Refused;

const std::string kFixtures = LOGBOOK_SOURCE_DIR "/tests/fixtures/import/";

std::vector<std::string> lines_of(const logfile::Report& r) {
  std::vector<std::string> out;
  for (const logfile::Line& l : r.lines) out.emplace_back(l.view());
  return out;
}

std::vector<std::size_t> note_lines(const std::vector<report::import::LineNote>& notes) {
  std::vector<std::size_t> out;
  for (const auto& n : notes) out.push_back(n.line);
  return out;
}

std::string record(const char* field, std::size_t size) {
  return std::string(field, strnlen(field, size));
}

const std::vector<std::string> kHandLines = {"001 0901 UA3A 101001 001001", "002 0903 R3AB 201001 001002",
                                             "003 0910 UA3A 101002 001003"};

TEST(ImportFixtures, TheHandWrittenCabrilloAndAdifGiveTheSameLog) {
  Imported c =
      import_log(report_test::read_file(kFixtures + "rk3a-by-hand.cbr"), std::nullopt, Refused::fail);
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.format, Format::cabrillo);
  EXPECT_TRUE(c.refused.empty());
  std::vector<std::string> want = kHandLines;
  want.push_back("004 2359 RK3B 401001 001004");
  EXPECT_EQ(lines_of(c.report), want);
  EXPECT_EQ(logfile::team_call(c.report), "RK3A");
  EXPECT_EQ(c.report.rezult, std::string(con::cp866("Заявлено очков - 4  ")));
  EXPECT_EQ(report::import::entry_position(), c.report.position);
  EXPECT_EQ(logfile::trim_right(record(c.report.members[0].full_name, 80)), "Ivan Petrov");
  EXPECT_EQ(logfile::trim_right(record(c.report.members[1].callsign, 11)), "RA3BBB");
  EXPECT_EQ(record(c.report.members[2].callsign, 11), "");
  // The column heading copied from the template has no tag; the X-QSO: line is a contact not counted.
  EXPECT_EQ(note_lines(c.ignored), (std::vector<std::size_t>{16, 19}));
  EXPECT_EQ(c.dates, (std::vector<std::string>{"2027-01-02"}));

  Imported a =
      import_log(report_test::read_file(kFixtures + "rk3a-by-hand.adi"), std::nullopt, Refused::fail);
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(a.format, Format::adif);
  EXPECT_TRUE(a.refused.empty()) << a.refused[0].text;
  want.back() = "004 0001 RK3B 401001 001004";
  EXPECT_EQ(lines_of(a.report), want);
  EXPECT_EQ(logfile::team_call(a.report), "RK3A");
  // MY_NAME's length counts bytes: its two Cyrillic-lettered words read whole, the next field after it.
  EXPECT_EQ(logfile::trim_right(record(a.report.members[0].full_name, 80)),
            std::string(con::cp866("Иван P")));
  EXPECT_EQ(logfile::trim_right(record(a.report.members[0].callsign, 11)), "UA3AAA");
  EXPECT_EQ(logfile::trim_right(record(a.report.members[1].callsign, 11)), "RA3BBB");
  EXPECT_EQ(a.dates, (std::vector<std::string>{"20270102", "20270103"}));

  // The same contacts written by an independent writer, the npm package adif-parser-ts.
  Imported w =
      import_log(report_test::read_file(kFixtures + "rk3a-adif-parser-ts.adi"), std::nullopt, Refused::fail);
  ASSERT_EQ(w.error, "");
  EXPECT_TRUE(w.refused.empty());
  EXPECT_EQ(lines_of(w.report), want);
  EXPECT_EQ(logfile::team_call(w.report), "RK3A");
}

// The forms Cabrillo 3.0 allows, each read into the same three lines.
TEST(ImportCabrillo, TheVariantsTheFormatAllowsReadAlike) {
  const std::string qsos =
      "QSO:  7012 CW 2027-01-02 0901 RK3A          001001 UA3A          101001\n"
      "QSO:  7014 CW 2027-01-02 0903 RK3A          001002 R3AB          201001\n"
      "QSO:  7000 CW 2027-01-02 0910 RK3A          001003 UA3A          101002\n";
  auto crlf = [](std::string s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::size_t> ignored;
  };
  const std::vector<Case> cases = {
      {"LF", "START-OF-LOG: 3.0\nCALLSIGN: RK3A\n" + qsos + "END-OF-LOG:\n", {}},
      {"CR LF", crlf("START-OF-LOG: 3.0\nCALLSIGN: RK3A\n" + qsos + "END-OF-LOG:\n"), {}},
      {"tags in another order, lower case, no final line end",
       "start-of-log: 3.0\n" + qsos + "callsign: RK3A\ncontest: X\nend-of-log:",
       {}},
      {"trailing blanks and tabs",
       "START-OF-LOG: 3.0   \nCALLSIGN: RK3A \t\n"
       "QSO:  7012 CW 2027-01-02 0901 RK3A 001001 UA3A 101001   \n"
       "QSO:  7014 CW 2027-01-02 0903 RK3A 001002 R3AB 201001\t\n"
       "QSO:  7000 CW 2027-01-02 0910 RK3A 001003 UA3A 101002 \r\nEND-OF-LOG:  \n",
       {}},
      {"band designators, other modes, a transmitter number",
       "START-OF-LOG: 3.0\nCALLSIGN: RK3A\n"
       "QSO: 144 PH 2027-01-02 0901 RK3A 001001 ua3a 101001 0\n"
       "QSO: 1.2G RY 2027-01-02 0903 RK3A 001002 R3AB 201001 1\n"
       "QSO: 50 DG 2027-01-02 0910 RK3A 001003 UA3A 101002\nEND-OF-LOG:\n",
       {}},
      {"X-QSO: lines and lines after the end, passed over and listed",
       "START-OF-LOG: 3.0\nCALLSIGN: RK3A\nX-QSO: 7012 CW 2027-01-02 0900 RK3A 001001 UA3Z 101001\n" + qsos +
           "END-OF-LOG:\nQSO: 7000 CW 2027-01-02 1000 RK3A 001004 UA3C 101003\n",
       {3, 8}},
      {"Cabrillo 2.0, a UTF-8 byte order mark, blank lines",
       "\xEF\xBB\xBF\nSTART-OF-LOG: 2.0\n\nCALLSIGN: RK3A\nCATEGORY: MULTI-OP\n" + qsos + "END-OF-LOG:\n",
       {}},
  };
  for (const Case& c : cases) {
    Imported got = import_log(c.text, std::nullopt, Refused::fail);
    ASSERT_EQ(got.error, "") << c.what;
    EXPECT_EQ(got.format, Format::cabrillo) << c.what;
    EXPECT_EQ(lines_of(got.report), kHandLines) << c.what;
    EXPECT_EQ(logfile::team_call(got.report), "RK3A") << c.what;
    EXPECT_TRUE(got.refused.empty()) << c.what << ": " << got.refused[0].text;
    EXPECT_EQ(note_lines(got.ignored), c.ignored) << c.what;
  }
}

TEST(ImportAdif, TheVariantsTheFormatAllowsReadAlike) {
  const std::string records =
      "<CALL:4>UA3A<TIME_ON:4>0901<STX_STRING:6>001001<SRX_STRING:6>101001<STATION_CALLSIGN:4>RK3A<EOR>\n"
      "<CALL:4>R3AB<TIME_ON:6>090359<STX_STRING:6>001002<SRX_STRING:6>201001<STATION_CALLSIGN:4>RK3A<EOR>\n"
      "<CALL:4>UA3A<TIME_ON:4>0910<STX_STRING:6>001003<SRX_STRING:6>101002<STATION_CALLSIGN:4>RK3A<EOR>\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no header", records},
      {"a header of text and fields",
       "exported by hand\n<ADIF_VER:5>3.1.4 <PROGRAMID:4>HAND\n<EOH>\n" + records},
      {"a header of fields alone", "<ADIF_VER:5>3.1.4<eoh>" + records},
      {"lower-case names, fields in any order, type indicators, leading zeros",
       "<eoh><srx_string:6>101001 <time_on:4:T>0901 <call:0004>ua3a <stx_string:6:S>001001 "
       "<station_callsign:4>rk3a <eor><Call:4>R3AB<Time_On:4>0903<Stx:6>001002<Srx:6>201001<eor>"
       "<time_on:4>0910<call:4>UA3A<srx:6>101002<stx:6>001003<eor>"},
      {"lengths in bytes: a UTF-8 value with a \"<\" inside",
       "<eoh><COMMENT:14>Привет<x<CALL:4>UA3A<TIME_ON:4>0901<STX_STRING:6>001001<SRX_STRING:6>101001"
       "<STATION_CALLSIGN:4>RK3A<EOR>" +
           records.substr(records.find('\n') + 1)},
  };
  for (const Case& c : cases) {
    Imported got = import_log(c.text, std::nullopt, Refused::fail);
    ASSERT_EQ(got.error, "") << c.what;
    EXPECT_EQ(got.format, Format::adif) << c.what;
    EXPECT_EQ(lines_of(got.report), kHandLines) << c.what;
    EXPECT_EQ(logfile::team_call(got.report), "RK3A") << c.what;
    EXPECT_TRUE(got.refused.empty()) << c.what << ": " << got.refused[0].text;
  }
}

// What does not fit the log is named with its input line and never cut; --skip-bad leaves those lines out
// and numbers the rest on.
TEST(ImportRefusals, EachLineThatDoesNotFitIsNamedWithItsReason) {
  struct Case {
    std::string qso;  // the middle line of three
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"QSO: 7000 CW 2027-01-02 0903 RK3A 001002 UA3ABC 201001",
       "Call \"UA3ABC\" does not fit the log's 4-character Call field"},
      {"QSO: 7000 CW 2027-01-02 0903 RK3A 001002 R3A/P 201001", "Call \"R3A/P\" does not fit"},
      {"QSO: 7000 CW 2027-01-02 0903 RK3A 001002 R/3A 201001", "holds characters other than letters"},
      {"QSO: 7000 CW 2027-01-02 0903 RK3A 001002 R3AB 20100", "received exchange \"20100\" is not 6 digits"},
      {"QSO: 7000 CW 2027-01-02 0903 RK3A 00100A R3AB 201001", "sent exchange \"00100A\" is not 6 digits"},
      {"QSO: 7000 CW 2027-01-02 0903 RK3A 599 001 R3AB 599 001", "the exchange is not 6 digits each way"},
      {"QSO: 7000 CW 2027-01-02 RK3A 001002 R3AB 201001", "no time (HHMM, UTC) after the date"},
      {"QSO: 7000 CW 2027-01-02", "no time"},
      {"QSO: 7000 CW 2027-01-02 2460 RK3A 001002 R3AB 201001", "time \"2460\" is not a valid HHMM"},
      // Lines the log would read as no contact, and so drop.
      {"QSO: 7000 CW 2027-01-02 0903 RK3A 001002 R 000000", "reads in the log as the empty line"},
      {"QSO: 7000 CW 2027-01-02 0903 RK3A 001002 zebu 201001", "is a keyword of the log editor"},
      {"QSO: 7000 CW 2027-01-02 0903 RK3A 001002 DUP5 201001", "is a keyword of the log editor"},
  };
  for (const Case& c : cases) {
    const std::string text =
        "START-OF-LOG: 3.0\nCALLSIGN: RK3A\n"
        "QSO: 7000 CW 2027-01-02 0901 RK3A 001001 UA3A 101001\n" +
        c.qso + "\nQSO: 7000 CW 2027-01-02 0910 RK3A 001003 UA3A 101002\nEND-OF-LOG:\n";
    Imported failed = import_log(text, std::nullopt, Refused::fail);
    ASSERT_EQ(failed.refused.size(), 1u) << c.qso;
    EXPECT_EQ(failed.refused[0].line, 4u) << c.qso;
    EXPECT_NE(failed.refused[0].text.english().find(c.reason), std::string::npos) << failed.refused[0].text;
    Imported skipped = import_log(text, std::nullopt, Refused::skip);
    EXPECT_EQ(lines_of(skipped.report),
              (std::vector<std::string>{"001 0901 UA3A 101001 001001", "002 0910 UA3A 101002 001003"}));
    // The judge keeps the line, with a blank Call that its line check sets aside, and the reason.
    Imported kept = import_log(text, std::nullopt, Refused::placeholder);
    ASSERT_EQ(kept.report.lines.size(), 3u);
    EXPECT_EQ(logfile::field_text(kept.report.lines[1], 2), "    ");
    ASSERT_EQ(kept.line_reasons.size(), 3u);
    EXPECT_TRUE(kept.line_reasons[0].empty() && kept.line_reasons[2].empty());
    EXPECT_EQ(kept.line_reasons[1], failed.refused[0].text.english());
  }
}

TEST(ImportRefusals, EntryValuesThatDoNotFitAreRefusedAndLeftEmptyWhenSkipped) {
  const std::string text =
      "START-OF-LOG: 3.0\nCALLSIGN: UA3AAA\nCLAIMED-SCORE: 1234\nOPERATORS: UA3AAA RA3BBB RA3CCC RA3DDD\n"
      "NAME: Ivan \xE2\x98\x83\nEND-OF-LOG:\n";
  Imported got = import_log(text, std::nullopt, Refused::skip);
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(note_lines(got.refused), (std::vector<std::size_t>{2, 3, 4, 5}));
  EXPECT_NE(got.refused[0].text.english().find("does not fit"), std::string::npos) << got.refused[0].text;
  EXPECT_NE(got.refused[2].text.english().find("a team has 3 members"), std::string::npos)
      << got.refused[2].text;
  EXPECT_EQ(got.report.call, report::import::entry_call(""));
  EXPECT_EQ(got.report.rezult, report::import::entry_points(""));
  EXPECT_EQ(record(got.report.members[0].callsign, 11), "");
  EXPECT_EQ(record(got.report.members[0].full_name, 80), "");
  // The program's first values: what a new log shows.
  EXPECT_EQ(got.report.call, std::string(con::cp866("Позывной      - NONE ")));
  EXPECT_EQ(got.report.rezult, std::string(con::cp866("Заявлено очков -  0 ")));
}

TEST(ImportRefusals, MoreContactsThanALogHoldsAreRefusedWithTheirCount) {
  auto cabrillo = [](int n) {
    std::string t = "START-OF-LOG: 3.0\nCALLSIGN: RK3A\n";
    for (int i = 0; i < n; ++i) t += "QSO: 7000 CW 2027-01-02 1000 RK3A 001001 UA3A 101001\n";
    return t + "END-OF-LOG:\n";
  };
  Imported full = import_log(cabrillo(400), std::nullopt, Refused::fail);
  EXPECT_EQ(full.error, "");
  EXPECT_EQ(full.report.lines.size(), 400u);
  EXPECT_EQ(std::string(full.report.lines[399].view().substr(0, 3)), "400");
  Imported over = import_log(cabrillo(401), std::nullopt, Refused::fail);
  EXPECT_EQ(over.error, "401 contacts, more than the 400 a log holds");
  EXPECT_TRUE(over.too_many);
  EXPECT_TRUE(over.report.lines.empty());
}

TEST(ImportRefusals, FilesThatAreNeitherOrBrokenAreRefusedWhole) {
  struct Case {
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"", "neither a Cabrillo log"},
      {"RK3A 0901 UA3A\n", "neither a Cabrillo log"},
      {"START-OF-LOG: 3.0\nQSO: 7000 CW 2027-01-02 0901 RK3A 001001 UA3A 101001\n", "no END-OF-LOG: line"},
      {"START-OF-LOG: 3.0\nEND-OF-LOG:\nSTART-OF-LOG: 3.0\n", ""},  // after the end: passed over
      {"START-OF-LOG: 3.0\nSTART-OF-LOG: 3.0\nEND-OF-LOG:\n", "line 2: a second START-OF-LOG:"},
      {"<CALL:4>UA3A<TIME_ON:19>0901<EOR>", "line 1: field TIME_ON's length 19 runs past the end"},
      {"<CALL:4>UA3A\n<TIME_ON 0901<EOR>", "line 2: <TIME_ON 0901<EOR> is neither a field"},
      {"<CALL:x>UA3A<EOR>", "has no name or no length in digits"},
      {"<CALL:4>UA3A<TIME_ON:4>0901<EOR", "a \"<\" without"},
  };
  for (const Case& c : cases) {
    Imported got = import_log(c.text, std::nullopt, Refused::fail);
    if (*c.error == '\0')
      EXPECT_EQ(got.error, "") << c.text;
    else
      EXPECT_NE(got.error.english().find(c.error), std::string::npos) << c.text << " gave: " << got.error;
  }
  // A record the file ends inside is a refused line, not a lost one.
  Imported cut = import_log("<CALL:4>UA3A<TIME_ON:4>0901<EOR>\n<CALL:4>R3AB<TIME_ON:4>0903 ", std::nullopt,
                            Refused::fail);
  ASSERT_EQ(cut.refused.size(), 2u);  // the first for its missing exchanges
  EXPECT_EQ(cut.refused[1].line, 2u);
  EXPECT_NE(cut.refused[1].text.english().find("no <EOR>"), std::string::npos);
}

// Every reason of the readers and of the fitting is worded when it is written, in the language asked for:
// in Russian none of its English is left (the judge's --lang ru under any locale), in English it is the
// English of the code.
TEST(ImportReasons, EachIsWordedInTheLanguageItIsWrittenIn) {
  std::string why;
  const std::optional<report::Language> ru = report::language_of("ru", &why);
  ASSERT_TRUE(ru) << why;
  const std::string head = "START-OF-LOG: 3.0\nCALLSIGN: RK3A\n", end = "END-OF-LOG:\n";
  const std::string good = "QSO: 7000 CW 2027-01-02 1000 RK3A 001001 UA3A 101001\n";
  auto cbr = [&](const std::string& body) { return head + body + end; };
  auto qso = [&](const std::string& columns) { return cbr("QSO: 7000 CW 2027-01-02 " + columns + "\n"); };
  std::string many = head;
  for (int i = 0; i < 401; ++i) many += good;
  struct Case {
    std::string text;
    std::optional<Format> format;
    const char* english;  // a piece of the reason's English
  };
  const std::vector<Case> cases = {
      // The whole file.
      {"RK3A 0901 UA3A\n", std::nullopt, "neither a Cabrillo log"},
      {"", Format::cabrillo, "empty"},
      {"CALLSIGN: RK3A\n", Format::cabrillo, "line before it, so no Cabrillo log"},
      {head + "START-OF-LOG: 3.0\n" + end, std::nullopt, "two logs in one file"},
      {head + good, std::nullopt, "the file may have been cut short"},
      {many + end, std::nullopt, "contacts, more than the 400 a log holds"},
      {"hello", Format::adif, "in it"},
      {"<CALL:4>UA3A<EOR", std::nullopt, "without its"},
      {"<CALL:4>UA3A<FOO><EOR>", std::nullopt, "is neither a field"},
      {"<CALL:x>UA3A<EOR>", std::nullopt, "has no name or no length in digits"},
      {"<CALL:99>UA3A<EOR>", std::nullopt, "runs past the end of the file"},
      {"x<EOH><EOH>", std::nullopt, "where no header was begun"},
      // Lines passed over.
      {cbr("X-QSO: 7000 CW 2027-01-02 1000 RK3A 001001 UA3A 101001\n"), std::nullopt, "not to be counted"},
      {cbr("just words\n"), std::nullopt, "not a line"},
      {cbr("") + "more\n", std::nullopt, "after"},
      // Contacts.
      {qso(""), std::nullopt, "the line ends before it"},
      {qso("9x RK3A 001001 UA3A 101001"), std::nullopt, "stands there"},
      {qso("1000 RK3A 001001 UA3A 101001 X Y"), std::nullopt, "columns after the time"},
      {qso("2500 RK3A 001001 UA3A 101001"), std::nullopt, "is not a valid"},
      {qso("1000 RK3A 001001 UA3ABC 101001"), std::nullopt, "does not fit the log's"},
      {qso("1000 RK3A 001001 UA-3 101001"), std::nullopt, "holds characters other than letters and digits"},
      {qso("1000 RK3A 001001 UA3A 10100"), std::nullopt, "received exchange"},
      {qso("1000 RK3A 00100 UA3A 101001"), std::nullopt, "sent exchange"},
      {qso("2500 RK3A 00100 UA3A 101001"), std::nullopt, "sent exchange"},  // after another reason
      {qso("1000 RK3A 001001 R 000000"), std::nullopt, "reads in the log as the empty line"},
      {qso("1000 RK3A 001001 ZEBU 101001"), std::nullopt, "is a keyword of the log editor"},
      {"<CALL:4>UA3A<STX:6>001001<SRX:6>101001<EOR>", std::nullopt, "the record has no"},
      {"<CALL:4>UA3A<TIME_ON:4>1000<STX:6>001001<SRX:6>101001", std::nullopt, "the file ends inside"},
      {"<TIME_ON:4>1000<STX:6>001001<SRX:6>101001<EOR>", std::nullopt, "is missing"},
      // The entry.
      {cbr("CALLSIGN: RK3B\n"), std::nullopt, "differs from"},
      {"<STATION_CALLSIGN:4>RK3A<EOR><STATION_CALLSIGN:4>RK3B<EOR>", std::nullopt, "differs from"},
      {"<STATION_CALLSIGN:6>RK3ABC<EOR>", std::nullopt, "the call sign"},
      {"START-OF-LOG: 3.0\nCALLSIGN: RK3ABC\n" + end, std::nullopt, "the entry's call sign"},
      {cbr("CLAIMED-SCORE: 1234\n"), std::nullopt, "does not fit the entry's claimed points"},
      {cbr("NAME: Ivan\tIvanov\n"), std::nullopt, "holds a character the log cannot hold"},
      {cbr("NAME: " + std::string(60, 'a') + "\n"), std::nullopt, "does not fit the member form's"},
      {cbr("OPERATORS: UA3A UA3B UA3C UA3D\n"), std::nullopt, "a team has 3 members"},
      {cbr("OPERATORS: UA3AAAAAAA\n"), std::nullopt, "does not fit the member form's"},
      {cbr("OPERATORS: UA3A-P\n"), std::nullopt, "other than letters, digits"},
  };
  for (const Case& c : cases) {
    const Imported got = import_log(c.text, c.format, Refused::fail);
    std::vector<base::Phrase> reasons = {got.error};
    for (const auto* notes : {&got.refused, &got.ignored})
      for (const report::import::LineNote& n : *notes) reasons.push_back(n.text);
    bool found = false;
    for (const base::Phrase& r : reasons) {
      if (r.english().find(c.english) == std::string::npos) continue;
      found = true;
      const std::string russian = r.in(ru->tr);
      EXPECT_EQ(russian.find(c.english), std::string::npos) << c.english << " in: " << russian;
      EXPECT_NE(russian.find("\xD0"), std::string::npos) << "no Cyrillic in: " << russian;
    }
    EXPECT_TRUE(found) << c.english << " not among the reasons of: " << c.text;
  }
}

// Our own exports read back: the contact lines and, as far as each format carries it, the entry, byte
// for byte.
TEST(ImportRoundTrip, CabrilloAndAdifExportsReadBackIntoTheSameReport) {
  for (const char* points : {"57 ", "4  ", "400"}) {
    logfile::Report r = report_test::keyed_team(
        {"001 0000 UA3A 101001 001001", "002 0903 R3AB 201001 001002", "003 1200 UA3A 101002 001003",
         "004 2359 RK3B 401001 001004", "005 2359 A1   000000 999999"},
        points);
    report::ExportSettings s;
    s.date = *report::parse_date("2027-01-02");
    s.band = report::parse_band("40m");
    s.contest = "RU-TEAM";
    report::ExportLog log = report::export_log(r, s.date, 0);
    ASSERT_EQ(log.error, "");

    Imported c = import_log(report::cabrillo(r, log, s), std::nullopt, Refused::fail);
    ASSERT_EQ(c.error, "");
    EXPECT_TRUE(c.refused.empty());
    EXPECT_EQ(lines_of(c.report), lines_of(r));
    EXPECT_EQ(c.report.call, r.call);
    EXPECT_EQ(c.report.rezult, r.rezult);
    EXPECT_EQ(c.report.position, r.position);
    EXPECT_EQ(0, std::memcmp(&c.report.members, &r.members, sizeof r.members));
    EXPECT_EQ(logfile::encode(c.report, report_test::builtin_key()).bytes,
              logfile::encode(r, report_test::builtin_key()).bytes);

    Imported a = import_log(report::adif(log, s, 0), std::nullopt, Refused::fail);
    ASSERT_EQ(a.error, "");
    EXPECT_TRUE(a.refused.empty());
    EXPECT_EQ(lines_of(a.report), lines_of(r));
    EXPECT_EQ(a.report.call, r.call);  // ADIF carries no claimed points, names or members' call signs
  }
}

}  // namespace
