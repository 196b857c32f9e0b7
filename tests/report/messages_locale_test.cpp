// logbook-report's messages through the real binary in the C locale and in Russian (LANG=ru_RU.UTF-8):
// each command's main messages in both languages, the same exit status in both, and English UTF-8 locales
// writing the English of the C locale byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

using report_test::line;
using report_test::run_report;
using report_test::RunOptions;

RunOptions in(const std::string& lang, const std::string& cwd) {
  RunOptions o;
  o.cwd = cwd;
  o.env["LANG"] = lang;
  return o;
}

class MessagesInLocales : public ::testing::Test {
 protected:
  void SetUp() override {
    logfile::Report r = report_test::team(
        {"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001099", "003 1204 RK3B 001003 001003",
         "0a4 1261 RK%D 003004 003004", "005 1210 ZEBU 000000 000000"},
        9);
    r.position = std::string(con::cp866("Номер позиции   - 36 "));
    dir.put("RK3A.log", report_test::file_bytes(r));
    logfile::Report other = report_test::team({"001 1200 RK3B 000001 000001"});
    other.call = std::string(con::cp866("Позывной      - RK3Z "));
    dir.put("other.log", report_test::file_bytes(other, logfile::key_of("QwErTyUi")));
    dir.put("notes.log", "not a report\n");
    dir.put("bad.cbr",
            "START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\n"
            "QSO: 7000 CW 2026-12-20 1200 RK3A 000001 RK3B 000001\r\n"
            "QSO: 7000 CW 2026-12-20 1201 RK3A 00002 RK3C 000002\r\n"
            "X-QSO: 7000 CW 2026-12-20 1203 RK3A 000004 RK3E 000004\r\nEND-OF-LOG:\r\n");
    dir.put("bad.adi",
            "<STATION_CALLSIGN:4>RK3A<CALL:4>RK3B<TIME_ON:4>1200<STX:6>000001<SRX:6>000001<EOR>\n"
            "<STATION_CALLSIGN:4>RK3A<CALL:4>RK3C<STX:6>000002<SRX:6>000002<EOR>\n");
    dir.put("broken.adi", "<CALL:4>RK3B<TIME_ON:19>1200<EOR>\n");
  }
  report_test::TempDir dir;
};

TEST_F(MessagesInLocales, EachCommandSpeaksTheLocalesLanguageWithTheSameStatus) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* english;  // in standard output or error
    const char* russian;
  } cases[] = {
      {"usage error",
       {"chek"},
       "unknown command 'chek' (did you mean 'check'?)",
       "неизвестная команда 'chek' (может быть, 'check'?)"},
      {"option before the command",
       {"--dupe-window", "3", "check"},
       "give it after the command's name",
       "укажите его после имени команды"},
      {"wrong key",
       {"check", "other.log"},
       "other.log: written with another key",
       "other.log: записан с другим ключом"},
      {"not a report", {"show", "notes.log"}, "notes.log: not a report file", "notes.log: не файл отчёта"},
      {"missing file",
       {"check", "none.log"},
       "none.log: No such file or directory",
       "none.log: Нет такого файла или каталога"},
      {"relay chain",
       {"check", "RK3A.log"},
       "RK3A.log:2: error: relay chain broken: Sent 001099 should be 001002",
       "RK3A.log:2: ошибка: разрыв эстафеты: переданный номер 001099 должен быть 001002"},
      {"dupe",
       {"check", "RK3A.log"},
       "warning: dupe: RK3B again 4 minutes after line 1 (window 5 minutes)",
       "предупреждение: повтор: RK3B снова через 4 минуты после строки 1 (окно 5 минут)"},
      {"NN", {"check", "RK3A.log"}, "NN \"0a4\" is not three digits", "NN «0a4» — не три цифры"},
      {"time", {"check", "RK3A.log"}, "Time 1261 is not a valid time", "время 1261 — не время"},
      {"call",
       {"check", "RK3A.log"},
       "Call \"RK%D\" holds characters other than letters and digits",
       "в позывном «RK%D» есть знаки кроме букв и цифр"},
      {"keyword line",
       {"check", "RK3A.log"},
       "not a contact: the keyword ZEBU",
       "не связь: ключевое слово ZEBU"},
      {"entry check",
       {"check", "RK3A.log"},
       "entry check: position number 36 is not 1 to 35",
       "проверка заявки: номер позиции 36 — не от 1 до 35"},
      {"claimed points",
       {"check", "RK3A.log"},
       "claimed points 9 differ from the 4 contact lines",
       "заявленные очки 9 не равны числу связей (4)"},
      {"summary",
       {"check", "RK3A.log"},
       "RK3A.log: 7 errors, 3 warnings; 5 lines, 4 contacts",
       "RK3A.log: 7 ошибок, 3 предупреждения; 5 строк, 4 связи"},
      {"show", {"show", "RK3A.log"}, "  Claimed points     9", "  Заявленные очки    9"},
      {"check's --help",
       {"check", "--help"},
       "Check reports before they are sent",
       "Проверить отчёты перед отправкой"},
      {"export refusal",
       {"export", "--format", "adif", "RK3A.log"},
       "--format adif needs",
       "--format adif требует значений"},
      {"judge summary",
       {"judge", "--out", "results", "RK3A.log", "other.log"},
       "judged 2 reports in",
       "Судейство: 2 отчёта за"},
      {"judge, not checked",
       {"judge", "--out", "results", "RK3A.log", "other.log"},
       "other.log: written with another key; not checked",
       "other.log: записан с другим ключом; не проверен"},
      {"import, a refused line",
       {"import", "bad.cbr"},
       "bad.cbr:4: refused: sent exchange \"00002\" is not 6 digits",
       "bad.cbr:4: отказано: переданный контрольный номер \"00002\" — не 6 цифр"},
      {"import, a line passed over",
       {"import", "bad.cbr"},
       "bad.cbr:5: ignored: X-QSO: line, a contact the log's sender marked as not to be counted",
       "bad.cbr:5: пропущено: строка X-QSO: — связь, которую отправитель отчёта пометил как незачётную"},
      {"import, an ADIF record refused",
       {"import", "bad.adi"},
       "bad.adi:2: refused: no time: the record has no TIME_ON",
       "bad.adi:2: отказано: нет времени: в записи нет TIME_ON"},
      {"import, an ADIF file that cannot be read",
       {"import", "broken.adi"},
       "broken.adi: line 1: field TIME_ON's length 19 runs past the end of the file; nothing written",
       "broken.adi: строка 1: длина 19 поля TIME_ON выходит за конец файла; ничего не записано"},
  };
  for (const Case& c : cases) {
    report_test::Run en = run_report(c.args, in("C", dir.path()));
    report_test::Run ru = run_report(c.args, in("ru_RU.UTF-8", dir.path()));
    EXPECT_NE((en.out + en.err).find(c.english), std::string::npos) << c.what << ":\n" << en.out << en.err;
    EXPECT_NE((ru.out + ru.err).find(c.russian), std::string::npos) << c.what << ":\n" << ru.out << ru.err;
    EXPECT_EQ(en.status, ru.status) << c.what;
    // An English UTF-8 locale writes what the C locale writes (the judge's timing aside).
    if (c.args[0] != "judge") {
      report_test::Run utf8 = run_report(c.args, in("C.UTF-8", dir.path()));
      EXPECT_EQ(utf8.out + utf8.err, en.out + en.err) << c.what;
    }
  }
}

// The Russian count takes the form its number asks for: 1 and 21 строка, 2 and 22 строки, 5 and 11 строк.
TEST_F(MessagesInLocales, RussianCountsOfLinesTakeTheirForms) {
  struct Case {
    int lines;
    const char* russian;
    const char* english;
  } cases[] = {{1, "; 1 строка, 1 связь", "; 1 line, 1 contact"},
               {2, "; 2 строки, 2 связи", "; 2 lines, 2 contacts"},
               {5, "; 5 строк, 5 связей", "; 5 lines, 5 contacts"},
               {11, "; 11 строк, 11 связей", "; 11 lines, 11 contacts"},
               {21, "; 21 строка, 21 связь", "; 21 lines, 21 contacts"},
               {22, "; 22 строки, 22 связи", "; 22 lines, 22 contacts"}};
  for (const Case& c : cases) {
    logfile::Report r = report_test::team({});
    for (int i = 0; i < c.lines; ++i) {
      char text[48];
      std::snprintf(text, sizeof text, "%03d 12%02d RK3B 000001 000001", i + 1, i);
      r.lines.push_back(line(text));
    }
    const std::string name = "N" + std::to_string(c.lines) + ".log";
    dir.put(name, report_test::file_bytes(r));
    EXPECT_NE(run_report({"check", name}, in("ru_RU.UTF-8", dir.path())).out.find(c.russian),
              std::string::npos)
        << c.lines;
    EXPECT_NE(run_report({"check", name}, in("C", dir.path())).out.find(c.english), std::string::npos)
        << c.lines;
  }
}

// LANGUAGE picks the language in a locale other than C, as gettext does everywhere.
TEST_F(MessagesInLocales, LanguageChoosesRussianBesideAnyLocaleButC) {
  RunOptions o = in("C.UTF-8", dir.path());
  o.env["LANGUAGE"] = "ru";
  EXPECT_NE(run_report({"check", "other.log"}, o).err.find("записан с другим ключом"), std::string::npos);
  o.env["LANG"] = "C";
  EXPECT_NE(run_report({"check", "other.log"}, o).err.find("written with another key"), std::string::npos);
}

}  // namespace
