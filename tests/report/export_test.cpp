// The exports against golden files written by hand from the Cabrillo 3.0 template and from the
// ADIF 3.1.4 specification, and the pieces they rest on: the ICAO Doc 9303 transliteration, the option
// values, the move of date and time to UTC.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "report/export/adif.h"
#include "report/export/cabrillo.h"
#include "report/export/cabrillo_header.h"
#include "report/export/contacts.h"
#include "report/export/csv.h"
#include "report/export/options.h"
#include "report/export/qso_time.h"
#include "report/export/translit.h"
#include "tests/report/report_builder.h"

namespace {

using namespace std::chrono;
using report_test::read_file;

const std::string kFixtures = LOGBOOK_SOURCE_DIR "/tests/report/fixtures/";

// Three contacts kept at UTC+3 just after midnight, so that they fall on the day before in UTC, and the
// empty line that Enter leaves.
logfile::Report fixture() {
  return report_test::team({"001 0130 RK3B 000001 000001", "002 0133 UA9X 002001 001002",
                            "003 0200 RK3C 014003 001003", "004 0201 R    000000 003004"},
                           3);
}

report::ExportSettings settings(const char* band, std::optional<int> khz, report::Mode mode) {
  report::ExportSettings s;
  s.date = *report::parse_date("2024-01-15");
  s.utc_offset = *report::parse_utc_offset("+03:00");
  s.mode = mode;
  s.khz = khz;
  s.band = khz ? report::band_of_khz(*khz) : report::parse_band(band);
  s.contest = "RU-TEAM-CHAMP";
  return s;
}

TEST(Export, CabrilloMatchesTheGoldenFile) {
  logfile::Report r = fixture();
  report::ExportSettings s = settings("40m", std::nullopt, report::Mode::cw);
  report::ExportLog log = report::export_log(r, s.date, s.utc_offset);
  ASSERT_EQ(log.error, "");
  EXPECT_EQ(report::cabrillo(r, log, s), read_file(kFixtures + "rk3a-40m-cw.cbr"));
}

// Every header value checked against Cabrillo 3.0's lists and forms: good ones as the log writes them,
// refused ones as none.
TEST(CabrilloHeader, EveryTagTakesWhatCabrillo30ListsAndNothingElse) {
  using report::CabrilloList;
  struct Case {
    CabrilloList list;
    const char* typed;
    const char* written;  // nullptr: refused
  } cases[] = {
      {CabrilloList::power, "HIGH", "HIGH"},
      {CabrilloList::power, "low", "LOW"},
      {CabrilloList::power, "Qrp", "QRP"},
      {CabrilloList::power, "MEDIUM", nullptr},
      {CabrilloList::power, "LOW ", nullptr},
      {CabrilloList::power, "", nullptr},
      {CabrilloList::station, "FIXED", "FIXED"},
      {CabrilloList::station, "rover-limited", "ROVER-LIMITED"},
      {CabrilloList::station, "DISTRIBUTED", "DISTRIBUTED"},
      {CabrilloList::station, "EXPLORER", "EXPLORER"},
      {CabrilloList::station, "ROVER_LIMITED", nullptr},
      {CabrilloList::station, "HOME", nullptr},
      {CabrilloList::transmitter, "ONE", "ONE"},
      {CabrilloList::transmitter, "swl", "SWL"},
      {CabrilloList::transmitter, "UNLIMITED", "UNLIMITED"},
      {CabrilloList::transmitter, "THREE", nullptr},
      {CabrilloList::band, "light", "Light"},
      {CabrilloList::band, "1.2g", "1.2G"},
      {CabrilloList::band, "VHF-3-BAND", "VHF-3-BAND"},
      {CabrilloList::band, "30M", nullptr},
      {CabrilloList::band, "60M", nullptr},
      {CabrilloList::mode, "DIGI", "DIGI"},
      {CabrilloList::mode, "MIXED", "MIXED"},
      {CabrilloList::mode, "PH", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> got = report::cabrillo_value(c.list, c.typed);
    EXPECT_EQ(got.has_value(), c.written != nullptr) << report::cabrillo_tag(c.list) << " " << c.typed;
    if (got && c.written) {
      EXPECT_EQ(*got, c.written);
    }
  }
  // Every band and mode the options take is in the lists.
  for (const report::Band& b : report::bands())
    EXPECT_EQ(report::cabrillo_value(CabrilloList::band, b.category), b.category) << b.name;
  for (const report::ModeNames& m : report::modes())
    EXPECT_TRUE(report::cabrillo_value(CabrilloList::mode, m.option)) << m.option;

  struct Form {
    std::function<std::optional<std::string>(std::string_view)> read;
    const char* typed;
    const char* written;
  } forms[] = {
      {report::cabrillo_contest, "RU-TEAM-CHAMP", "RU-TEAM-CHAMP"},
      {report::cabrillo_contest, "cq-ww-cw", "CQ-WW-CW"},
      {report::cabrillo_contest, "RU TEAM", nullptr},
      {report::cabrillo_contest, "RU_TEAM", nullptr},
      {report::cabrillo_contest, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB"},
      {report::cabrillo_contest, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABC", nullptr},
      {report::cabrillo_grid_locator, "KO85", "KO85"},
      {report::cabrillo_grid_locator, "ko85TS", "KO85ts"},
      {report::cabrillo_grid_locator, "RR99xx", "RR99xx"},
      {report::cabrillo_grid_locator, "KS85", nullptr},
      {report::cabrillo_grid_locator, "KO85tz", nullptr},
      {report::cabrillo_grid_locator, "KO8", nullptr},
      {report::cabrillo_grid_locator, "KOA5", nullptr},
      {report::cabrillo_email, "rk3a@example.ru", "rk3a@example.ru"},
      {report::cabrillo_email, "rk3a.example.ru", nullptr},
      {report::cabrillo_email, "rk3a@@example.ru", nullptr},
      {report::cabrillo_email, "rk 3a@example.ru", nullptr},
      {report::cabrillo_email, "@example.ru", nullptr},
      {report::cabrillo_text, "Радиоклуб \"Эфир\"", "Radioklub \"Efir\""},
      {report::cabrillo_text, "  73!  ", "73!"},
      {report::cabrillo_text, "tab\there", nullptr},
      {report::cabrillo_text, "box \u2554", nullptr},
      {report::cabrillo_text, "   ", nullptr},
  };
  for (const Form& f : forms) {
    std::optional<std::string> got = f.read(f.typed);
    EXPECT_EQ(got.has_value(), f.written != nullptr) << f.typed;
    if (got && f.written) {
      EXPECT_EQ(*got, f.written);
    }
  }
}

// With every header option given, each tag stands once, in its place, as the settings give it.
TEST(Export, CabrilloWritesEveryHeaderTagThatIsGiven) {
  logfile::Report r = fixture();
  report::ExportSettings s = settings(nullptr, 3512, report::Mode::rtty);
  s.power = "LOW", s.station = "FIXED", s.transmitter = "ONE", s.club = "Radioklub Efir", s.location = "RU";
  s.grid_locator = "KO85ts", s.email = "rk3a@example.ru", s.soapbox = {"Spasibo!", "73"};
  report::ExportLog log = report::export_log(r, s.date, s.utc_offset);
  std::string text = report::cabrillo(r, log, s);
  EXPECT_EQ(
      text.substr(0, text.find("QSO:")),
      "START-OF-LOG: 3.0\r\nCREATED-BY: logbook-report " LOGBOOK_VERSION
      "\r\nCONTEST: RU-TEAM-CHAMP\r\nCALLSIGN: RK3A\r\n"
      "CATEGORY-OPERATOR: MULTI-OP\r\nCATEGORY-BAND: 80M\r\nCATEGORY-MODE: RTTY\r\nCATEGORY-POWER: LOW\r\n"
      "CATEGORY-STATION: FIXED\r\nCATEGORY-TRANSMITTER: ONE\r\nCLAIMED-SCORE: 3\r\nCLUB: Radioklub Efir\r\n"
      "LOCATION: RU\r\nGRID-LOCATOR: KO85ts\r\nOPERATORS: UA3AAA RA3BBB\r\nNAME: Shchukin Iurii Ezhikov\r\n"
      "EMAIL: rk3a@example.ru\r\nSOAPBOX: Spasibo!\r\nSOAPBOX: 73\r\n");
}

TEST(Export, AdifMatchesTheGoldenFile) {
  logfile::Report r = fixture();
  report::ExportSettings s = settings(nullptr, 7012, report::Mode::ssb);
  report::ExportLog log = report::export_log(r, s.date, s.utc_offset);
  ASSERT_EQ(log.error, "");
  std::time_t created = 1705406400;  // 2024-01-16 12:00:00 UTC
  EXPECT_EQ(report::adif(log, s, created), read_file(kFixtures + "rk3a-7012-ssb.adi"));
}

TEST(Export, CsvMatchesTheGoldenFile) {
  report::ReportFile f;
  f.path = "RK3A.log";
  f.decoded.report = fixture();
  EXPECT_EQ(report::csv_header() + report::csv_rows(f, true), read_file(kFixtures + "rk3a.csv"));
}

// Every <NAME:length> of an ADI text holds exactly length bytes, and the record fields come in order.
TEST(Export, AdifFieldLengthsCountBytesWhateverTheNamesHeld) {
  logfile::Report r = fixture();
  report_test::set(r.members[0].callsign, con::cp866("УА3ЖЖЖ"));
  r.call.replace(16, 4, std::string(con::cp866("ЩЖ3A")));  // Cyrillic that only a damaged file holds
  r.lines[1].text[9] = static_cast<char>(0x9E);            // Ю in a Call column
  report::ExportSettings s = settings("2m", std::nullopt, report::Mode::fm);
  s.contest.clear();
  report::ExportLog log = report::export_log(r, s.date, s.utc_offset);
  std::string text = report::adif(log, s, 0);
  for (char c : text) ASSERT_TRUE(c == '\r' || c == '\n' || (c >= ' ' && c <= '~')) << int(c);
  std::size_t records = 0;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    std::size_t colon = text.find(':', at), close = text.find('>', at);
    if (colon == std::string::npos || colon > close) continue;  // <EOH>, <EOR>
    std::size_t length = std::stoul(text.substr(colon + 1, close - colon - 1));
    std::string value = text.substr(close + 1, length);
    EXPECT_EQ(value.find_first_of("<\r\n"), std::string::npos) << text.substr(at, 40);
    std::size_t next = close + 1 + length;
    ASSERT_TRUE(next == text.size() || text[next] == ' ' || text[next] == '\r') << text.substr(at, 40);
    records += text.compare(at, 6, "<CALL:") == 0;
  }
  EXPECT_EQ(records, 3u);
  EXPECT_NE(text.find("<STATION_CALLSIGN:8>SHCHZH3A"), std::string::npos) << text;
  EXPECT_NE(text.find("<CALL:5>IUA9X"), std::string::npos) << text;
  EXPECT_NE(text.find("<BAND:2>2m <MODE:2>FM"), std::string::npos);
  EXPECT_EQ(text.find("FREQ"), std::string::npos);
  EXPECT_EQ(text.find("CONTEST_ID"), std::string::npos);
}

TEST(Export, AContactWithoutAValidTimeStopsTheExport) {
  logfile::Report r = fixture();
  r.lines[1].text[5] = '9';  // 0933 is fine ...
  r.lines[2].text[4] = '3';  // ... 3200 is not
  report::ExportLog log = report::export_log(r, year(2024) / 1 / 15, 0);
  EXPECT_EQ(log.error, "line 3: Time \"3200\" is not a valid HHMM");
  EXPECT_TRUE(log.qsos.empty());
}

// The contest date is checked when it is given; only the move to UTC can leave the four digits that
// Cabrillo's and ADIF's date columns hold.
TEST(Export, AContactWhoseUtcDateHasNoFourDigitYearStopsTheExport) {
  logfile::Report r = report_test::team({"001 1130 RK3B 000001 000001", "002 1200 RK3C 002001 001002"});
  report::ExportLog log = report::export_log(r, year(9999) / 12 / 31, -12 * 60);
  EXPECT_EQ(log.error,
            "line 2: its UTC date falls in the year 10000, which Cabrillo and ADIF write with four "
            "digits only");
  EXPECT_TRUE(log.qsos.empty());
  log = report::export_log(r, year(9999) / 12 / 31, -11 * 60);  // 22:30 and 23:00 UTC: still 9999
  EXPECT_EQ(log.error, "");
  ASSERT_EQ(log.qsos.size(), 2u);
  EXPECT_EQ(report::date_text(log.qsos[1].utc.date, true), "9999-12-31");
}

// A cell that a spreadsheet would take for a formula is written as text; quoting still follows RFC 4180.
TEST(Csv, ACellThatWouldBeAFormulaGetsAnApostrophe) {
  const std::pair<std::string, std::string> cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+7 495", "'+7 495"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tname", "'\tname"},
      {"\rname", "\"'\rname\""},
      {"Щукин =1", "Щукин =1"},
      {"a,b", "\"a,b\""},
      {"", ""},
      {"-", "-"},    // the character alone is no formula: standard input's name stays as it is
      {"-5", "-5"},  // a plain signed number is read as the number: the judge's negative scores
      {"-2.0%", "-2.0%"},
      {"+12", "+12"},
      {"-1e3", "'-1e3"},
      {"-.5", "'-.5"},
      {"-5%%", "'-5%%"},
  };
  for (const auto& [cell, written] : cases) {
    std::string out;
    report::append_csv_field(out, cell);
    EXPECT_EQ(out, written) << cell;
  }
}

TEST(Export, TheLinesLeftOutAreCountedByKind) {
  logfile::Report r = fixture();
  r.lines.push_back(report_test::line("005 0202 ZEBU 000000 000005"));
  r.lines.push_back(report_test::line("006 0203 DUP3 000000 000006"));
  report::LeftOut n = report::count_left_out(r);
  EXPECT_EQ(report::left_out_line("RK3A.log", n),
            "logbook-report: RK3A.log: 3 lines left out, no contact (1 empty line, 2 keyword lines)");
  EXPECT_EQ(report::left_out_line("RK3A.log", report::count_left_out(report_test::team({}))), "");
}

TEST(Transliteration, FollowsIcaoDoc9303AndKeepsTheCase) {
  struct Case {
    std::string cp866, ascii;
  } cases[] = {
      {con::cp866("Щукин Юрий Ёжиков").c_str(), "Shchukin Iurii Ezhikov"},
      {con::cp866("ЩУКИН ЮРИЙ").c_str(), "SHCHUKIN IURII"},
      {con::cp866("Жанна Хабибуллина").c_str(), "Zhanna Khabibullina"},
      {con::cp866("Цой Чапаев").c_str(), "Tsoi Chapaev"},
      {con::cp866("Объедков Ильин Эрнст").c_str(), "Obieedkov Ilin Ernst"},
      {con::cp866("Ярослав Съезд").c_str(), "Iaroslav Sieezd"},
      {con::cp866("Ы Ь ы ь").c_str(), "Y  y "},
      {con::cp866("Єва Їжак Ўладзь").c_str(), "Ieva Izhak Uladz"},
      {"RK3A/p 12.05.80", "RK3A/p 12.05.80"},
      {std::string("\x01\xB0\xC4 \xFC\xFF."), "??? ? ."},
  };
  for (const Case& c : cases) EXPECT_EQ(report::transliterate(c.cp866), c.ascii) << c.ascii;
}

TEST(ExportOptions, ReadTheirValuesAndRefuseBadOnes) {
  EXPECT_EQ(report::parse_mode("ssb"), report::Mode::ssb);
  EXPECT_EQ(report::mode_names(report::Mode::ssb).cabrillo, "PH");
  EXPECT_EQ(report::mode_names(report::Mode::rtty).cabrillo, "RY");
  EXPECT_EQ(report::mode_names(report::Mode::rtty).adif, "RTTY");
  EXPECT_FALSE(report::parse_mode("PH"));
  EXPECT_EQ(report::parse_band("40M")->cabrillo, "7000");
  EXPECT_EQ(report::parse_band("2m")->cabrillo, "144");
  EXPECT_EQ(report::parse_band("160m")->cabrillo, "1800");
  EXPECT_EQ(report::parse_band("30m"), nullptr);
  EXPECT_EQ(report::band_of_khz(14350)->name, "20m");
  EXPECT_EQ(report::band_of_khz(144300)->name, "2m");
  EXPECT_EQ(report::band_of_khz(10120), nullptr);
  EXPECT_EQ(report::parse_khz("7012"), 7012);
  EXPECT_EQ(report::parse_khz("241000000"), 241000000);  // the 1mm band, in kHz
  for (const char* bad : {"7012.5", "7,012", "", "-7012", "1000000000"})
    EXPECT_FALSE(report::parse_khz(bad)) << bad;
  EXPECT_EQ(report::parse_date("2024-02-29"), year(2024) / 2 / 29);
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-15", "15.01.2024", "1929-12-31", "2024-01-15x"})
    EXPECT_FALSE(report::parse_date(bad)) << bad;
  EXPECT_EQ(report::parse_utc_offset("+03:00"), 180);
  EXPECT_EQ(report::parse_utc_offset("-09:30"), -570);
  EXPECT_EQ(report::parse_utc_offset("+14:00"), 840);
  for (const char* bad : {"03:00", "+3:00", "+0300", "+14:01", "-12:01", "+03:60", "Z"})
    EXPECT_FALSE(report::parse_utc_offset(bad)) << bad;
}

TEST(QsoTime, DateAndTimeMoveTogether) {
  struct Case {
    year_month_day date;
    int minutes, offset;
    year_month_day utc_date;
    int utc_minutes;
  } cases[] = {
      {year(2024) / 1 / 15, 12 * 60, 0, year(2024) / 1 / 15, 12 * 60},
      {year(2024) / 1 / 15, 90, 180, year(2024) / 1 / 14, 22 * 60 + 30},
      {year(2024) / 1 / 1, 0, 1, year(2023) / 12 / 31, 1439},
      {year(2024) / 2 / 28, 23 * 60, -120, year(2024) / 2 / 29, 60},
      {year(2023) / 12 / 31, 23 * 60 + 59, -1, year(2024) / 1 / 1, 0},
  };
  for (const auto& c : cases) {
    report::QsoTime t = report::to_utc(c.date, c.minutes, c.offset);
    EXPECT_EQ(t.date, c.utc_date) << report::date_text(c.date, true) << " " << c.minutes;
    EXPECT_EQ(t.minutes, c.utc_minutes) << report::date_text(c.date, true) << " " << c.minutes;
  }
  EXPECT_EQ(report::date_text(year(2024) / 1 / 5, true), "2024-01-05");
  EXPECT_EQ(report::date_text(year(2024) / 1 / 5, false), "20240105");
  EXPECT_EQ(report::time_text(65), "0105");
}

}  // namespace
