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

// LANG is the one variable set here; a test that needs another, such as LANGUAGE, adds it to the
// options it gets back. The working directory is part of the options so that commands can name
// their files without a path.
RunOptions in(const std::string& lang, const std::string& cwd) {
  RunOptions o;
  o.cwd = cwd;
  o.env["LANG"] = lang;
  return o;
}

// GoogleTest builds a new fixture for each TEST_F, so each test starts with its own directory and
// its own set of these files. The expected messages quote line numbers, counts and values from
// them: a change to one input line can shift several expectations, first of all the summary "7
// errors, 3 warnings; 5 lines, 4 contacts".
class MessagesInLocales : public ::testing::Test {
 protected:
  void SetUp() override {
    logfile::Report r = report_test::team(
        {"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001099", "003 1204 RK3B 001003 001003",
         "0a4 1261 RK%D 003004 003004", "005 1210 ZEBU 000000 000000"},
        9);
    // 36 is the first number above the accepted range of 1 to 35. The field holds its label as
    // well as the value, in CP866, so the whole text is replaced.
    r.position = std::string(con::cp866("Номер позиции   - 36 "));
    dir.put("RK3A.log", report_test::file_bytes(r));
    logfile::Report other = report_test::team({"001 1200 RK3B 000001 000001"});
    other.call = std::string(con::cp866("Позывной      - RK3Z "));
    // Written with a key of its own, so a command run without --key reports another key instead of
    // reading the contacts. The judge case and the LANGUAGE test use this file too.
    dir.put("other.log", report_test::file_bytes(other, logfile::key_of("QwErTyUi")));
    dir.put("notes.log", "not a report\n");
    dir.put("first.log", report_test::file_bytes(report_test::team({"001 1200 RK3B 000001 000002"})));
    dir.put("bad.cbr",
            "START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\n"
            "QSO: 7000 CW 2026-12-20 1200 RK3A 000001 RK3B 000001\r\n"
            "QSO: 7000 CW 2026-12-20 1201 RK3A 00002 RK3C 000002\r\n"
            "X-QSO: 7000 CW 2026-12-20 1203 RK3A 000004 RK3E 000004\r\nEND-OF-LOG:\r\n");
    // One record to a line, so the second record, the one without TIME_ON, is reported as
    // bad.adi:2.
    dir.put("bad.adi",
            "<STATION_CALLSIGN:4>RK3A<CALL:4>RK3B<TIME_ON:4>1200<STX:6>000001<SRX:6>000001<EOR>\n"
            "<STATION_CALLSIGN:4>RK3A<CALL:4>RK3C<STX:6>000002<SRX:6>000002<EOR>\n");
    // TIME_ON claims 19 bytes, but only 10 follow the tag: 1200, <EOR> and the newline. The length
    // therefore runs past the end, and the whole file is refused, not just one record.
    dir.put("broken.adi", "<CALL:4>RK3B<TIME_ON:19>1200<EOR>\n");
  }
  // Commands run with this as their working directory, which is why the expected messages can say
  // RK3A.log:2 with no directory in front.
  report_test::TempDir dir;
};

TEST_F(MessagesInLocales, EachCommandSpeaksTheLocalesLanguageWithTheSameStatus) {
  // The texts are excerpts, looked for anywhere in the output, and some stop on purpose before a
  // part that varies: "judged 2 reports in" ends ahead of the timing. Several cases repeat the
  // same command line, each looking for another of its messages.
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
      {"the first line's Sent",
       {"check", "first.log"},
       "first.log:1: warning: Sent should be 000001",
       "first.log:1: предупреждение: переданный номер должен быть 000001"},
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
      {"serve's --help on Judge now and Publish",
       {"serve", "--help"},
       "results to the judges only; Publish makes that set public",
       "показывает результаты только судьям; Publish делает этот набор"},
      {"export refusal",
       {"export", "--format", "adif", "RK3A.log"},
       "--format adif needs 3 values (the log holds no date, band or mode): --date YYYY-MM-DD, "
       "--mode CW|SSB|FM|RTTY, --band BAND or --freq KHZ; give them on the command line, or as "
       "date = YYYY-MM-DD, mode = MODE, band = BAND in the [export] section of",
       "для --format adif нужны 3 значения (в журнале нет даты, диапазона и вида излучения): "
       "--date YYYY-MM-DD, --mode CW|SSB|FM|RTTY, --band ДИАПАЗОН или --freq КГЦ; дайте их в командной "
       "строке или как date = YYYY-MM-DD, mode = ВИД, band = ДИАПАЗОН в разделе [export] файла"},
      {"export refusal, one value",
       {"export", "--format", "cabrillo", "--band", "40m", "--mode", "CW", "--date", "2026-12-20",
        "RK3A.log"},
       "--contest NAME: required for --format cabrillo (its CONTEST: line); or contest = NAME in the "
       "[export] section of",
       "--contest ИМЯ: обязателен для --format cabrillo (для строки CONTEST:); или contest = ИМЯ в разделе "
       "[export] файла"},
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
      {"serve, a listen address",
       {"serve", "--data", "data", "--listen", "127.0.0.1:99999"},
       "serve: --listen 127.0.0.1:99999: not HOST:PORT with PORT 0 to 65535",
       "serve: --listen 127.0.0.1:99999: не ХОСТ:ПОРТ с ПОРТОМ от 0 до 65535"},
      {"serve, an address it cannot listen on",
       {"serve", "--data", "data", "--listen", "999.1.1.1:80"},
       "serve: cannot listen on 999.1.1.1:80: not an IPv4 address: 999.1.1.1",
       "serve: не удаётся слушать 999.1.1.1:80: не адрес IPv4: 999.1.1.1"},
      {"serve, a deadline",
       {"serve", "--data", "data", "--deadline", "tomorrow"},
       "serve: --deadline tomorrow: not a time YYYY-MM-DDTHH:MMZ (UTC)",
       "serve: --deadline tomorrow: не время вида YYYY-MM-DDTHH:MMZ (UTC)"},
      {"serve, the judges' password",
       {"serve", "--data", "data", "--judge-password-file", "none.txt"},
       "serve: none.txt: cannot be read",
       "serve: none.txt: не читается"},
      {"show's --help", {"show", "--help"}, "Show reports as text", "Показать отчёты текстом"},
      {"export's --help",
       {"export", "--help"},
       "Cabrillo and ADIF are ASCII",
       "Cabrillo и ADIF записываются в ASCII"},
      {"import's --help", {"import", "--help"}, "Nothing is cut:", "Ничего не обрезается:"},
      {"judge's --help",
       {"judge", "--help"},
       "Each half is judged on its own copy:",
       "Каждая половина связи судится по своей копии:"},
      {"serve's --help",
       {"serve", "--help"},
       "The judges' pages under /judge/",
       "Страницы судей под /judge/"},
      {"the program's --help",
       {"--help"},
       "  judge                       Cross-check",
       "  judge                       Свести отчёты"},
      {"CLI11's headings",
       {"judge", "--help"},
       "Usage: logbook-report judge [OPTIONS] FILE|DIR...\n\nPositionals:\n  FILE|DIR ... REQUIRED",
       "Использование: logbook-report judge [ПАРАМЕТРЫ] ФАЙЛ|КАТАЛОГ...\n\nПозиционные аргументы:\n  "
       "ФАЙЛ|КАТАЛОГ ... ОБЯЗАТЕЛЬНО"},
      {"the help flag",
       {"show", "--help"},
       "Options:\n  -h,--help                   Print this help message and exit",
       "Параметры:\n  -h,--help                   Показать эту справку и выйти"},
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
  // The runs of all cases share one directory, so whatever a command writes there, such as the
  // judge's results, is still present for the next language and the next case.
  for (const Case& c : cases) {
    report_test::Run en = run_report(c.args, in("C", dir.path()));
    report_test::Run ru = run_report(c.args, in("ru_RU.UTF-8", dir.path()));
    // Both streams are joined because the cases mix help and summaries with errors, and the table
    // does not say which stream a message belongs to.
    EXPECT_NE((en.out + en.err).find(c.english), std::string::npos) << c.what << ":\n" << en.out << en.err;
    EXPECT_NE((ru.out + ru.err).find(c.russian), std::string::npos) << c.what << ":\n" << ru.out << ru.err;
    // Only equality is asked for, since the table mixes commands that succeed, such as --help,
    // with ones that are refused.
    EXPECT_EQ(en.status, ru.status) << c.what;
    // An English UTF-8 locale writes what the C locale writes (the judge's timing aside).
    if (c.args[0] != "judge") {
      // The whole output is compared here, not an excerpt, so a change in any message of the
      // command shows up, not only in the one the case names.
      report_test::Run utf8 = run_report(c.args, in("C.UTF-8", dir.path()));
      EXPECT_EQ(utf8.out + utf8.err, en.out + en.err) << c.what;
    }
  }
}

// Each kind of usage error CLI11 finds, worded in both languages from what the command line holds; the
// English is CLI11's own, byte for byte, and the status is 2 in both.
TEST_F(MessagesInLocales, UsageErrorsOfEachKindInBothLanguages) {
  // Unlike the excerpts of the previous test, these must be the entire first line after the
  // program's name. The first argument of a case must be the command itself, because the check of
  // the help hint below builds its text from it.
  struct Case {
    std::vector<std::string> args;
    const char* english;  // the first line of standard error, after "logbook-report: "
    const char* russian;
  } cases[] = {
      {{"show", "RK3A.log", "--frobnicate"},
       "The following argument was not expected: --frobnicate",
       "лишний аргумент: --frobnicate"},
      {{"check", "RK3A.log", "--zz", "--yy"},
       "The following arguments were not expected: --yy --zz",
       "лишние аргументы: --yy --zz"},
      {{"help", "show", "judge"}, "The following argument was not expected: judge", "лишний аргумент: judge"},
      {{"export", "RK3A.log"}, "--format is required", "нужно задать --format"},
      {{"show"}, "FILE is required", "нужно задать ФАЙЛ"},
      {{"judge"}, "FILE|DIR is required", "нужно задать ФАЙЛ|КАТАЛОГ"},
      {{"show", "RK3A.log", "--format"},
       "--format: 1 required FORMAT:{text,json,csv} missing",
       "--format: не задано значение (нужно 1: ФОРМАТ:{text,json,csv})"},
      {{"check", "RK3A.log", "--dupe-window="},
       "--dupe-window: 1 required MIN:INT in [0 - 1440] missing",
       "--dupe-window: не задано значение (нужно 1: МИН:ЦЕЛОЕ от 0 до 1440)"},
      {{"check", "--dupe-window=", "5", "RK3A.log"},
       "--dupe-window: nothing after the '=': write --dupe-window=VALUE or --dupe-window VALUE",
       "--dupe-window: после «=» ничего нет: пишите --dupe-window=ЗНАЧЕНИЕ или --dupe-window ЗНАЧЕНИЕ"},
      {{"show", "--key=", "RK3A.log"},
       "--key: nothing after the '=': write --key=VALUE or --key VALUE",
       "--key: после «=» ничего нет: пишите --key=ЗНАЧЕНИЕ или --key ЗНАЧЕНИЕ"},
      {{"show", "--format", "json", "--format", "csv", "RK3A.log"},
       "--format: At Most 1 required but received 2",
       "--format: можно задать не больше 1, а задано 2"},
      {{"show", "--format", "json2", "RK3A.log"},
       "--format: json2 not in {text,json,csv}",
       "--format: json2 — не одно из {text,json,csv}"},
      {{"check", "--dupe-window", "abc", "RK3A.log"},
       "--dupe-window: Value abc not in range 0 to 1440",
       "--dupe-window: значение abc вне пределов от 0 до 1440"},
      {{"serve", "--data", "d", "--connections-per-address", "0"},
       "--connections-per-address: Value 0 not in range 1 to 1000",
       "--connections-per-address: значение 0 вне пределов от 1 до 1000"},
      {{"export", "--format", "csv", "--bom=maybe", "RK3A.log"},
       "Could not convert: --bom = maybe",
       "не удалось прочитать значение: --bom = maybe"},
      {{"export", "--format", "cabrillo", "--band", "40m", "--freq", "7012", "RK3A.log"},
       "--band excludes --freq",
       "--band нельзя задавать вместе с --freq"},
  };
  for (const Case& c : cases) {
    report_test::Run en = run_report(c.args, in("C", dir.path()));
    report_test::Run ru = run_report(c.args, in("ru_RU.UTF-8", dir.path()));
    // Cutting at the first newline leaves out the help hint that follows. If there is no newline,
    // find gives npos and substr keeps the whole text, so a one-line message is still compared.
    EXPECT_EQ(en.err.substr(0, en.err.find('\n')), std::string("logbook-report: ") + c.english) << en.err;
    EXPECT_EQ(ru.err.substr(0, ru.err.find('\n')), std::string("logbook-report: ") + c.russian) << ru.err;
    EXPECT_EQ(en.status, 2) << c.english;
    EXPECT_EQ(ru.status, 2) << c.english;
    if (c.args[0] != "help") {  // the help for the command the line names
      // For {"export", "RK3A.log"} this looks for "Run 'logbook-report export --help'". The hint
      // is checked in the English run only.
      EXPECT_NE(en.err.find("Run 'logbook-report " + c.args[0] + " --help'"), std::string::npos) << en.err;
    }
  }
}

// An argument's control characters reach the terminal escaped, in every kind of usage error and language.
TEST_F(MessagesInLocales, UsageErrorsEscapeTheControlCharactersOfArguments) {
  // The five commands fail in different ways: an unexpected argument, a value outside a list, an
  // unknown command, an option before the command and a value outside a range. The last literal is
  // split because a hex escape takes in every hex digit after it: written in one piece, \x9b2
  // would be read as a single number.
  const std::vector<std::vector<std::string>> commands = {{"show", "RK3A.log", "--zz\x1b[2J"},
                                                          {"show", "--format", "\x1b]0;x\x07", "RK3A.log"},
                                                          {"shw\x1b[31m"},
                                                          {"--x\x1b[2J", "show"},
                                                          {"check", "--key", "k", "--dupe-window",
                                                           "\x9b"
                                                           "2J"}};
  for (const auto& args : commands)
    for (const char* lang : {"C", "ru_RU.UTF-8"}) {
      report_test::Run r = run_report(args, in(lang, dir.path()));
      // Status 2 shows that the command line was refused as a usage error, so the two checks below
      // look at that kind of message and not at some other output.
      EXPECT_EQ(r.status, 2) << r.err;
      // The search goes byte by byte, and 9b is also the second byte of the Russian capital Л in
      // UTF-8 (d0 9b). Russian wordings reached by these commands must therefore do without that
      // letter.
      EXPECT_EQ(r.err.find_first_of("\x1b\x07\x9b"), std::string::npos) << r.err;
      // The escaped form must be there as visible text, a backslash and then x1b or x9b. Without
      // this check a message that simply dropped the argument would pass. Either form will do, as
      // each command holds just one of the two bytes.
      EXPECT_TRUE(r.err.find("\\x1b") != std::string::npos || r.err.find("\\x9b") != std::string::npos)
          << r.err;
    }
}

// Every --help in Russian: CLI11's words and every description Russian, no line wider than 80 columns;
// in the C locale no Cyrillic at all.
TEST_F(MessagesInLocales, EveryHelpIsRussianLineByLine) {
  // In UTF-8 the Russian letters all begin with byte d0 or d1, so finding either byte is enough.
  // One letter satisfies it, which lets a Russian description keep Latin words such as ADIF.
  auto cyrillic = [](const std::string& s) {
    return s.find("\xd0") != std::string::npos || s.find("\xd1") != std::string::npos;
  };
  // Counts the bytes that do not continue a UTF-8 character, so "Да" is 4 bytes but 2 columns.
  // This equals the width on screen as long as each character takes one column, as Latin and
  // Cyrillic letters do.
  auto columns = [](const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  // The empty name stands for the program's own --help, run with no command in front.
  for (const char* command : {"", "show", "check", "export", "import", "judge", "serve", "help"}) {
    std::vector<std::string> args = {"--help"};
    if (*command) args.insert(args.begin(), command);
    const std::string english = run_report(args, in("C", dir.path())).out;
    const std::string russian = run_report(args, in("ru_RU.UTF-8", dir.path())).out;
    EXPECT_FALSE(cyrillic(english)) << command;
    // These are words of the English help; one left in the Russian output means a heading or the
    // help flag's text was not translated.
    for (const char* word : {"Usage:", "Options:", "Positionals:", "Subcommands:", "REQUIRED", "Print this"})
      EXPECT_EQ(russian.find(word), std::string::npos) << command << ": " << word;
    // An entry of a list is a line "  NAME  description" and the lines under it; its description, the
    // text from the option column on, must hold Cyrillic.
    std::string entry, description;
    // Judges the entry gathered so far and forgets it. With no entry open it does nothing, so it
    // can be called at every heading and at the end of a list. An entry whose description stayed
    // empty fails, as there is no Cyrillic in it.
    auto close = [&] {
      if (!entry.empty()) {
        EXPECT_TRUE(cyrillic(description)) << command << ": " << entry;
      }
      entry.clear();
      description.clear();
    };
    bool in_list = false;
    std::size_t from = 0;
    // Only lines ended by a newline are visited; text after the last newline would not be measured
    // or checked.
    for (std::size_t end; (end = russian.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string l = russian.substr(from, end - from);
      EXPECT_LE(columns(l), 80u) << command << ": " << l;
      // The headings are matched exactly. If their translation changes, this line has to change
      // with it: otherwise in_list stays false under the new heading and the entries there go
      // unchecked.
      if (l == "Параметры:" || l == "Позиционные аргументы:" || l == "Команды:") {
        close();
        in_list = true;
      } else if (l.empty() || l[0] != ' ') {
        close();
        // A blank or unindented line ends the list, so usage lines and free paragraphs are held to
        // the 80 columns but not taken for entries.
        in_list = false;
      } else if (in_list && l.size() > 2 && l[2] != ' ') {
        // A name starts right after an indent of two blanks, so this line opens a new entry and
        // the one before it must be judged first. The size test in the condition keeps l[2] inside
        // the string.
        close();
        entry = l;
        // CLI11's option column is 30 wide; a name as wide goes on a line of its own
        const std::size_t at = l.find("  ", 2);
        // The search starts at 2 to skip the indent, so the first double blank found is the gap
        // after the name: for "  judge      Свести" it is at 7. Names such as ФАЙЛ are left out,
        // or their own Cyrillic would hide an English description. With no gap the description
        // stays empty until the next lines fill it.
        if (at != std::string::npos) description = l.substr(at);
      } else if (in_list) {
        // A deeper indent continues the entry above, so a description that starts below a long
        // name or wraps is judged as one text.
        description += l;
      }
    }
    // The last entry has no heading, blank line or next name that is sure to follow it, so it is
    // closed here.
    close();
  }
}

// The Russian count takes the form its number asks for: 1 and 21 строка, 2 and 22 строки, 5 and 11 строк.
TEST_F(MessagesInLocales, RussianCountsOfLinesTakeTheirForms) {
  // 11 is the case that a rule on the last digit alone gets wrong: it takes строк, while 1 and 21
  // take строка. The leading "; " pins the start of the number; without it "1 строка" would also
  // be found inside "21 строка".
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
      // The row index is used as the minute, so 22 lines run from 1200 to 1221; a count above 60
      // would give minutes that do not exist. A row is 27 characters, well within the buffer. The
      // repeated 000001 does not matter here, since only the counts at the end of the summary are
      // compared.
      std::snprintf(text, sizeof text, "%03d 12%02d RK3B 000001 000001", i + 1, i);
      r.lines.push_back(line(text));
    }
    // The count is part of the name, as in N21.log, so each case checks its own file.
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
  // C.UTF-8 alone gives English, as the first test shows, so the Russian text in this run can only
  // come from LANGUAGE.
  RunOptions o = in("C.UTF-8", dir.path());
  o.env["LANGUAGE"] = "ru";
  EXPECT_NE(run_report({"check", "other.log"}, o).err.find("записан с другим ключом"), std::string::npos);
  // LANGUAGE=ru is still set in these options. Only LANG changes, so the English that follows
  // shows that the plain C locale overrides it.
  o.env["LANG"] = "C";
  EXPECT_NE(run_report({"check", "other.log"}, o).err.find("written with another key"), std::string::npos);
}

}  // namespace
