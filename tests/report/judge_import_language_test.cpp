// The importer's reasons in the judge's publications are worded in the publication's language (--lang),
// and on the judge's terminal in the locale's: a contest with an imported Cabrillo log whose lines and
// entry do not fit and one that cannot be read, judged through the real binary in Russian under the C
// locale and in English under a Russian locale.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/report/contest_sim.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;

struct Judged {
  report_test::Run run;
  std::string publications;  // results.txt, results.html and every UBN file, one after another
};

class JudgeImportLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.path() / "reports");
    // RA1A keyed its log; its members' names are written in Latin letters, so that an English publication
    // holds no Cyrillic of the teams' own.
    logfile::Report ra1a =
        contest_sim::report_of("RA1A",
                               {contest_sim::make_line(1, 600, "RK3A", "000001", "000001"),
                                contest_sim::make_line(2, 605, "RK3A", "001003", "000002"),
                                contest_sim::make_line(3, 610, "RA2B", "000001", "000003")},
                               3, 1);
    for (auto& m : ra1a.members) report_test::set(m.full_name, "Ivanov Ivan");
    report_test::write_file(dir.path() / "reports/RA1A.log", report_test::file_bytes(ra1a));
    // RK3A's claimed score and three of its contacts do not fit the log.
    report_test::write_file(dir.path() / "reports/rk3a.cbr",
                            "START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\nCLAIMED-SCORE: 1234\r\n"
                            "QSO: 3500 CW 2027-01-02 1000 RK3A 000001 RA1A 000001\r\n"
                            "QSO: 3500 CW 2027-01-02 1003 RK3A 001002 UA3ABC 000005\r\n"
                            "QSO: 3500 CW 2027-01-02 1005 RK3A 01003 RA1A 000002\r\n"
                            "QSO: 3500 CW 2027-01-02 9x RK3A 001004 RA1A 000003\r\n"
                            "END-OF-LOG:\r\n");
    // RA2B's log was cut short: not checked, its contacts unverified for RA1A.
    report_test::write_file(dir.path() / "reports/ra2b.cbr",
                            "START-OF-LOG: 3.0\nCALLSIGN: RA2B\n"
                            "QSO: 3500 CW 2027-01-02 1010 RA2B 000001 RA1A 000002\n");
  }

  Judged judge(const std::string& lang, const std::string& locale) const {
    report_test::RunOptions o;
    o.cwd = dir.path().string();
    o.env["LANG"] = locale;
    fs::remove_all(dir.path() / "out");
    Judged j;
    j.run = report_test::run_report({"judge", "--out", "out", "--lang", lang, "reports"}, o);
    for (const char* name : {"results.txt", "results.html"})
      j.publications += report_test::read_file(dir.path() / "out" / name);
    for (const std::string& ubn : dir.entries("out/ubn"))
      j.publications += report_test::read_file(dir.path() / "out/ubn" / ubn);
    return j;
  }

  report_test::TempDir dir;
};

// The importer's words as each language gives them: the unreadable log, the entry value, three contacts.
const std::vector<std::string> kEnglish = {
    "a Cabrillo log that cannot be read: no END-OF-LOG: line after line 3: the file may have been cut short",
    "line 3 of the Cabrillo log: CLAIMED-SCORE \"1234\" does not fit the entry's claimed points, 3 digits",
    "Call \"UA3ABC\" does not fit the log's 4-character Call field",
    "sent exchange \"01003\" is not 6 digits",
    "no time (HHMM, UTC) after the date: \"9x\" stands there",
};
const std::vector<std::string> kRussian = {
    "журнал Cabrillo, который не читается: нет строки END-OF-LOG: после строки 3: файл, возможно, обрезан",
    "строка 3 журнала Cabrillo: CLAIMED-SCORE \"1234\" не помещается в заявленные очки участника (3 цифры)",
    "Call \"UA3ABC\" не помещается в поле Call отчёта из 4 знаков",
    "переданный контрольный номер \"01003\" — не 6 цифр",
    "нет времени (ЧЧММ, UTC) после даты: там стоит «9x»",
};
// Pieces of the English that no Russian wording holds.
const char* const kEnglishWords[] = {"cannot be read", "cut short",      "of the Cabrillo log",
                                     "does not fit",   "claimed points", "is not 6 digits",
                                     "stands there"};

bool cyrillic(const std::string& s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0xD0 || b == 0xD1) return true;  // the lead byte of every UTF-8 letter of А-я, Ё and ё
  }
  return false;
}

TEST_F(JudgeImportLanguage, RussianResultsUnderTheCLocaleHoldTheImportersReasonsInRussian) {
  const Judged j = judge("ru", "C");
  ASSERT_EQ(j.run.status, 0) << j.run.err;
  for (const std::string& r : kRussian) EXPECT_NE(j.publications.find(r), std::string::npos) << r;
  for (const char* e : kEnglishWords) EXPECT_EQ(j.publications.find(e), std::string::npos) << e;
  // The terminal speaks the locale's language: the log not checked and the note.
  for (std::size_t i : {0, 1}) EXPECT_NE(j.run.err.find(kEnglish[i]), std::string::npos) << j.run.err;
  EXPECT_FALSE(cyrillic(j.run.err)) << j.run.err;
}

TEST_F(JudgeImportLanguage, EnglishResultsUnderARussianLocaleHoldNoCyrillic) {
  const Judged j = judge("en", "ru_RU.UTF-8");
  ASSERT_EQ(j.run.status, 0) << j.run.err;
  for (const std::string& e : kEnglish) EXPECT_NE(j.publications.find(e), std::string::npos) << e;
  EXPECT_FALSE(cyrillic(j.publications));
  for (std::size_t i : {0, 1}) EXPECT_NE(j.run.err.find(kRussian[i]), std::string::npos) << j.run.err;
}

}  // namespace
