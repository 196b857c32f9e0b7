// The log robot in both languages: each page in Russian or English by the browser's Accept-Language (ru
// when it comes before en), --lang for a browser that asks for neither, ?lang= to switch, and a link on each
// page to the other language; the receipt, check's findings, a refusal and the judges' pages in the page's
// language, whichever language the team's page had (the rows keep them in English); and the same in a real
// browser (headless Chromium asked for ru, then for en).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"
#include "tests/serve/serve_harness.h"

namespace {

using report_test::TempDir;
using serve_test::report_of;
using serve_test::Server;

// Returns the two characters after the 12-character text `<html lang="`, or an empty string when
// the tag is not there. An empty body from a failed request therefore fails the comparison with
// "ru" or "en" instead of throwing.
std::string lang_of(const std::string& page) {
  const std::size_t at = page.find("<html lang=\"");
  return at == std::string::npos ? "" : page.substr(at + 12, 2);
}

// Google Test builds a new fixture for each test, so each starts with its own directory and no
// submissions from another test.
class ServeLanguage : public ::testing::Test {
 protected:
  std::string data() const { return (dir.path() / "data").string(); }
  // An empty accept sends no Accept-Language header at all. The status is not looked at, so error
  // pages can be read too; a request with no answer gives an empty body, which fails a search for
  // text that must be there.
  std::string get(const Server& s, const std::string& path, const std::string& accept) const {
    httplib::Headers h;
    if (!accept.empty()) h.insert({"Accept-Language", accept});
    auto res = s.client().Get(path, h);
    return res ? res->body : "";
  }
  // As a fixture member it outlives the servers declared in the test bodies, so they are gone
  // before their directory is.
  TempDir dir;
};

TEST_F(ServeLanguage, TheBrowsersLanguageChoosesThePage) {
  // --lang is "ru" so that the rows asking for neither language have a definite answer. A server
  // that ignored the header would still pass them, which is why the English rows are needed beside
  // them.
  Server server(data(), {"--title", "Кубок", "--lang", "ru"});
  ASSERT_TRUE(server.running()) << server.err();
  struct Case {
    const char* accept;
    std::string path, lang;
  } cases[] = {
      {"ru-RU,ru;q=0.9,en;q=0.8", "/", "ru"},
      {"en-US,en;q=0.9,ru;q=0.8", "/", "en"},
      {"de-DE,en;q=0.5,ru;q=0.7", "/", "ru"},  // ru before en by q
      {"de-DE,fr;q=0.8", "/", "ru"},           // neither: --lang
      {"", "/received", "ru"},
      {"ru", "/?lang=en", "en"},  // the link to the other language wins
      {"en", "/received?lang=ru", "ru"},
  };
  // For "de-DE,en;q=0.5,ru;q=0.7" the expected page is Russian although en is written first: 0.7
  // beats 0.5, and de is not a language the robot has.
  for (const Case& c : cases) {
    const std::string page = get(server, c.path, c.accept);
    EXPECT_EQ(lang_of(page), c.lang) << c.accept << " " << c.path;
    if (c.lang == "ru") {
      // The href is only a query, so a browser keeps the path it is on: from /received it leads to
      // /received?lang=en. It also replaces a ?lang= already in the address rather than adding a
      // second one.
      EXPECT_NE(page.find("href=\"?lang=en\" hreflang=\"en\" lang=\"en\">English</a>"), std::string::npos);
    } else {
      EXPECT_NE(page.find("href=\"?lang=ru\" hreflang=\"ru\" lang=\"ru\">Русский</a>"), std::string::npos);
    }
  }
  // The lang attribute could be right on a page worded in the other language, so the visible words
  // are checked as well, including those of the page for an unknown path.
  EXPECT_NE(get(server, "/", "ru").find("Отправить отчёт"), std::string::npos);
  EXPECT_NE(get(server, "/", "en").find("Send the report"), std::string::npos);
  EXPECT_NE(get(server, "/nowhere", "ru").find("Такой страницы нет."), std::string::npos);
}

// Runs SQL on the robot's database while it is stopped, as an older robot's rows would be.
void change_rows(const std::string& data, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT_EQ leaves only this function, not the test that called it, and it needs the function to
  // return void.
  ASSERT_EQ(sqlite3_open((data + "/submissions.sqlite").c_str(), &db), SQLITE_OK);
  // sqlite3_exec runs each statement of a semicolon-separated string in turn and stops at the
  // first error. An UPDATE that matches no row still gives SQLITE_OK, so the caller has to check
  // the pages to know the rows changed.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(ServeLanguage, ReceiptFindingsRefusalAndJudgesPagesInThePagesLanguage) {
  // The file ends with a newline that the password sent in the requests does not have, so the test
  // also relies on the server leaving that newline out.
  const std::string password = dir.put("pw", "s3cret pass\n");
  // Findings about lines and one about the file as a whole (claimed points 9 for 3 contacts).
  const std::string report = report_test::file_bytes(report_test::team(
      {"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001099", "003 1204 RK3B 001003 001003"}, 9));
  httplib::MultipartFormDataItems items = {{"report", report, "RK3A.log", "application/octet-stream"}};
  httplib::MultipartFormDataItems bad = {{"report", "not a report\n", "x.log", "application/octet-stream"}};
  // Asks as the judge in the given language. A refused login still returns a body, but one that
  // should lack the texts looked for, so the searches for them fail.
  auto judges_get = [&](const Server& server, const std::string& path, const char* lang) {
    auto res = server.client().Get(
        path, {httplib::make_basic_authentication_header("judge", "s3cret pass"), {"Accept-Language", lang}});
    return res ? res->body : "";
  };
  // Each list holds fragments that must appear on one page. The last entry of submission must be
  // the report's third contact as keyed, because the receipt check takes it with back(). The
  // totals add up from two broken chains (errors), one dupe and the claimed points (warnings).
  struct Case {
    const char* lang;
    std::vector<std::string> receipt, judges, submission;
    std::string refusal;
  } cases[] = {
      {"ru",
       {"Получен, 2 ошибки", "Квитанция", "<th>Команда</th><td id=\"team\">RK3A</td>",
        "Проверка: 2 ошибки, 2 предупреждения",
        "RK3A.log:2: ошибка: разрыв эстафеты: переданный номер 001099 должен быть 001002",
        "    строка 2: 002 1203 RK3C 002001 001099",
        "Файл: предупреждение: заявленные очки 9 не равны числу связей (3)",
        "предупреждение: повтор: RK3B снова через 4 минуты после строки 1"},
       {"Команды (1)", "<th>Команда</th>", "Судить сейчас", "Отклонённые файлы (2)",
        "2 ошибки, 2 предупреждения", "Этот файл — не отчёт программы."},
       {"Отправка 1 команды RK3A", "Файл: предупреждение: заявленные очки 9",
        "RK3A.log:3: ошибка: разрыв эстафеты", "    строка 3: 003 1204 RK3B 001003 001003"},
       "Этот файл — не отчёт программы."},
      {"en",
       {"Received, with 2 errors", "RK3A.log:2: error: relay chain broken: Sent 001099 should be 001002",
        "    line 2: 002 1203 RK3C 002001 001099",
        "The file: warning: claimed points 9 differ from the 3 contact lines"},
       {"Teams (1)", "Refused files (2)", "2 errors, 2 warnings",
        "This file is not a report of the program."},
       {"Submission 1 of RK3A", "The file: warning: claimed points 9 differ",
        "RK3A.log:3: error: relay chain broken", "    line 3: 003 1204 RK3B 001003 001003"},
       "This file is not a report of the program."},
  };
  {
    // The inner block ends this server before the database is changed by hand below.
    Server server(data(), {"--judge-password-file", password});
    ASSERT_TRUE(server.running()) << server.err();
    // Each pass sends the good report and then the bad one, so the ids are 1 and 2 from the
    // Russian page, 3 and 4 from the English one. The checks on rows and submissions below depend
    // on this order.
    for (const Case& c : cases) {
      auto receipt = server.client().Post("/upload", {{"Accept-Language", c.lang}}, items);
      ASSERT_TRUE(receipt);
      EXPECT_EQ(lang_of(receipt->body), c.lang);
      // Only the findings block is taken, so the checks of order and repetition are not upset by
      // the same words elsewhere on the page.
      std::string findings =
          serve_test::page_text(serve_test::between(receipt->body, "<pre id=\"findings\">", "</pre>"));
      for (const std::string& text : c.receipt)
        EXPECT_NE(receipt->body.find(text), std::string::npos) << text << "\n" << receipt->body;
      EXPECT_EQ(findings.find(":0:"), std::string::npos) << findings;
      // Line 3 has two findings; the line as keyed comes once, under the second.
      const std::string line3 = c.submission.back();
      // This must come first: if the text were missing, find and rfind would both give npos and
      // the equality below would hold.
      ASSERT_NE(findings.find(line3), std::string::npos) << findings;
      EXPECT_EQ(findings.find(line3), findings.rfind(line3)) << findings;
      // If the word for a repeat were missing, its find would give npos, the largest value, and
      // the comparison would fail as it should.
      EXPECT_GT(findings.find(line3), findings.find(lang_of(receipt->body) == "ru" ? "повтор" : "dupe"))
          << findings;
      auto refused = server.client().Post("/upload", {{"Accept-Language", c.lang}}, bad);
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->status, 422);
      EXPECT_NE(refused->body.find(c.refusal), std::string::npos) << refused->body;
    }
    // The rows keep the findings and the refusal in English, whatever the page's language was; so the
    // judges' pages word them in their own, the refusal sent from the Russian page too.
    std::vector<serve_test::Row> r = serve_test::rows(data());
    // Stops the test here if the count is wrong, since the rows are indexed next. Rows 0 and 2 are
    // the same report sent from the two pages, row 1 the file refused on the Russian page.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].findings, r[2].findings);
    EXPECT_NE(r[0].findings.find("RK3A.log:0: warning: claimed points 9 differ"), std::string::npos)
        << r[0].findings;
    EXPECT_EQ(r[1].status,
              "This file is not a report of the program. Send CALL.log, the file the program saved "
              "for your team in its folder.");
    // The judges' pages are read only after both passes, because the expected counts cover all
    // four uploads: one team, which sent twice, and two refused files.
    for (const Case& c : cases) {
      std::string judges = judges_get(server, "/judge/", c.lang);
      for (const std::string& text : c.judges)
        EXPECT_NE(judges.find(text), std::string::npos) << text << "\n" << judges;
      // Looks for the other language's refusal, which must not appear for either refused file.
      // Comparing the lang pointers works because c refers to an element of cases itself, so the
      // pointer is the same one for the first case.
      EXPECT_EQ(judges.find(cases[0].lang == c.lang ? cases[1].refusal : cases[0].refusal), std::string::npos)
          << judges;
      EXPECT_NE(judges.find("href=\"/judge/submission/1\""), std::string::npos);
      std::string one = judges_get(server, "/judge/submission/1", c.lang);
      for (const std::string& text : c.submission)
        EXPECT_NE(one.find(text), std::string::npos) << text << "\n" << one;
      // Submission 2 was refused on the Russian page, so the English pass shows that the wording
      // follows the judge and not the sender.
      EXPECT_NE(judges_get(server, "/judge/submission/2", c.lang).find(c.refusal), std::string::npos);
    }
  }
  // An older robot's rows, worded in their uploader's language, are shown as they are.
  change_rows(data(),
              "UPDATE submissions SET status = 'Этот файл — не отчёт программы. Пришлите CALL.log.' "
              "WHERE id = 2; UPDATE submissions SET findings = 'RK3A.log:0: предупреждение: заявленные очки' "
              "WHERE id = 1;");
  // A second server on the same directory, so it reads the changed rows.
  Server again(data(), {"--judge-password-file", password});
  ASSERT_TRUE(again.running()) << again.err();
  // The judge asks for English but must get the Russian text: a stored status that is not the
  // robot's own English wording is passed through unchanged.
  EXPECT_NE(judges_get(again, "/judge/", "en").find("Этот файл — не отчёт программы. Пришлите CALL.log."),
            std::string::npos);
  std::string one = judges_get(again, "/judge/submission/1", "en");
  // The match runs from tag to tag, so nothing may be added or reworded; even the ":0:" stays,
  // unlike in a finding the robot can translate.
  EXPECT_NE(one.find("<pre id=\"findings\">RK3A.log:0: предупреждение: заявленные очки</pre>"),
            std::string::npos)
      << one;
}

// A file's size in the page's language: Russian takes its three forms of the noun and groups the digits
// of a long number with a space (a comma there would be read as the decimal one: "10,019 байт").
TEST_F(ServeLanguage, FileSizesAreWrittenAsThePagesReadersWriteThem) {
  const std::string password = dir.put("pw", "s3cret pass\n");
  logfile::Report longer = report_test::team({});
  // Each contact adds 29 bytes, 27 characters and the line end: (10019 - 652) / (326 - 3) = 29. So
  // 326 contacts bring the report just over 10,000 bytes, where the digits need grouping.
  for (int i = 1; i <= 326; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%03d 1200 RK3B 000001 000001", i);
    longer.lines.push_back(report_test::line(text));
  }
  const std::string small = report_test::file_bytes(report_test::team(
      {"001 1200 RK3B 000001 000001", "002 1203 RK3C 000001 000002", "003 1209 RK3B 000001 000003"}));
  const std::string large = report_test::file_bytes(longer);
  // The sizes are fixed here because the expected texts depend on their last digits: 652 and 22
  // take "байта", 10019 and 21 take "байт". If the report format changes length, these fail first
  // and the expected texts must be chosen again.
  ASSERT_EQ(small.size(), 652u);
  ASSERT_EQ(large.size(), 10019u);
  Server server(data(), {"--judge-password-file", password});
  ASSERT_TRUE(server.running()) << server.err();
  struct Case {
    const char* lang;
    // The receipts are expected to give the size without grouping, 10019, and the judges' page
    // with it: a no-break space in Russian, a comma in English.
    std::string small_receipt, large_receipt;
    std::vector<std::string> judges;
  } cases[] = {
      {"ru",
       "RK3A.log (652 байта)",
       "RK3A.log (10019 байт)",
       {"RK3A, отправка 1, 652 байта", "RK3A, отправка 2, 10\u00a0019 байт",
        "отклонённый файл, отправка 5, 22 байта", "отклонённый файл, отправка 6, 21 байт"}},
      {"en",
       "RK3A.log (652 bytes)",
       "RK3A.log (10019 bytes)",
       {"RK3A, submission 1, 652 bytes", "RK3A, submission 2, 10,019 bytes",
        "refused file, submission 5, 22 bytes", "refused file, submission 6, 21 bytes"}},
  };
  auto post = [&](const std::string& bytes, const char* lang) {
    auto res = server.client().Post("/upload", {{"Accept-Language", lang}},
                                    httplib::MultipartFormDataItems{{"report", bytes, "RK3A.log", ""}});
    return res ? res->body : "";
  };
  // The order sets the ids: small and large are 1 and 2 in Russian, 3 and 4 in English, and the
  // two refused files after the loop are 5 and 6. The judges' texts name 1, 2, 5 and 6.
  for (const Case& c : cases) {
    EXPECT_NE(post(small, c.lang).find(c.small_receipt), std::string::npos) << c.small_receipt;
    EXPECT_NE(post(large, c.lang).find(c.large_receipt), std::string::npos) << c.large_receipt;
  }
  // Files of one repeated letter are refused as reports, which gives refused files of an exact
  // size.
  post(std::string(22, 'x'), "en");
  post(std::string(21, 'x'), "en");
  for (const Case& c : cases) {
    auto res = server.client().Get(
        "/judge/",
        {httplib::make_basic_authentication_header("judge", "s3cret pass"), {"Accept-Language", c.lang}});
    ASSERT_TRUE(res);
    for (const std::string& text : c.judges)
      EXPECT_NE(res->body.find(text), std::string::npos) << text << "\n" << res->body;
  }
}

// A Cabrillo upload's importer findings in the page's language, whatever the robot's locale.
TEST_F(ServeLanguage, TheImportersFindingsInThePagesLanguageNotTheLocales) {
  // Counting from 1, the fourth line has a six-character call, too long for the 4-character field,
  // and the fifth is an X-QSO. The third is a contact with neither problem, so the log is taken
  // with findings and not refused.
  const std::string cbr =
      "START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\n"
      "QSO: 7000 CW 2027-01-02 0901 RK3A 000001 RK3B 000001\r\n"
      "QSO: 7000 CW 2027-01-02 0903 RK3A 001002 UA3ABC 000007\r\n"
      "X-QSO: 7000 CW 2027-01-02 0904 RK3A 007003 RK3C 000001\r\nEND-OF-LOG:\r\n";
  const std::string unreadable = "START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\n";
  // Each case pairs a locale with the other language, so findings worded by the server's locale
  // would fail in both.
  struct Case {
    const char* locale;
    const char* accept;
    std::vector<std::string> findings;  // the refused line, the line passed over, the unreadable log
  } cases[] = {
      {"C",
       "ru",
       {"RK3A.cbr:4: ошибка: отказано: Call \"UA3ABC\" не помещается в поле Call отчёта из 4 знаков",
        "RK3A.cbr:5: предупреждение: пропущено: строка X-QSO: — связь, которую отправитель отчёта пометил "
        "как "
        "незачётную",
        "нет строки END-OF-LOG: после строки 2: файл, возможно, обрезан"}},
      {"ru_RU.UTF-8",
       "en",
       {"RK3A.cbr:4: error: refused: Call \"UA3ABC\" does not fit the log's 4-character Call field",
        "RK3A.cbr:5: warning: ignored: X-QSO: line, a contact the log's sender marked as not to be counted",
        "no END-OF-LOG: line after line 2: the file may have been cut short"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const std::string password = dir.put("pw", "s3cret pass\n");
    // Each locale has its own data directory, so the ids start again at 1. The last argument
    // starts the server through env with LANG set for that process alone.
    Server server((dir.path() / c.locale).string(), {"--judge-password-file", password},
                  {"/usr/bin/env", std::string("LANG=") + c.locale});
    ASSERT_TRUE(server.running()) << server.err();
    auto upload = [&](const std::string& bytes) {
      // The file is sent as rk3a.cbr, but the findings are expected to name it RK3A.cbr, so the
      // name in them is not simply the one sent.
      httplib::MultipartFormDataItems items = {{"report", bytes, "rk3a.cbr", "application/octet-stream"}};
      auto res = server.client().Post("/upload", {{"Accept-Language", c.accept}}, items);
      return res ? serve_test::page_text(res->body) : std::string();
    };
    // The two uploads run from left to right, so the log that is taken becomes submission 1 and
    // the refused one submission 2, the page asked for below.
    const std::string taken = upload(cbr), refused = upload(unreadable);
    EXPECT_NE(taken.find(c.findings[0]), std::string::npos) << taken;
    EXPECT_NE(taken.find(c.findings[1]), std::string::npos) << taken;
    EXPECT_NE(refused.find(c.findings[2]), std::string::npos) << refused;
    // The judges' page of the refused file, in the language the judge asks for.
    auto judges = server.client().Get(
        "/judge/submission/2",
        {httplib::make_basic_authentication_header("judge", "s3cret pass"), {"Accept-Language", c.accept}});
    ASSERT_TRUE(judges);
    EXPECT_NE(serve_test::page_text(judges->body).find(c.findings[2]), std::string::npos) << judges->body;
  }
}

// With no --title, the robot's own title in the page's language; the deadline as the page's readers write
// a date, the time of day and its zone as they are.
TEST_F(ServeLanguage, TheDefaultTitleAndTheDeadlineInThePagesLanguage) {
  Server server(data(), {"--deadline", "2026-12-20T18:00Z"});
  ASSERT_TRUE(server.running()) << server.err();
  struct Case {
    const char* lang;
    std::string title, home, refusal;
  } cases[] = {
      {"ru", "<h1>Робот приёма отчётов</h1>", "Срок приёма: 20.12.2026 18:00 UTC (истёк)",
       "Срок приёма (20.12.2026 18:00 UTC) истёк"},
      {"en", "<h1>Contest log robot</h1>", "Deadline: 2026-12-20 18:00 UTC (passed)",
       "The deadline (2026-12-20 18:00 UTC) has passed"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(get(server, "/", c.lang).find(c.title), std::string::npos) << c.title;
    // The page for an unknown path must carry the same default title as the home page.
    EXPECT_NE(get(server, "/nowhere", c.lang).find(c.title), std::string::npos) << c.title;
    EXPECT_NE(get(server, "/", c.lang).find(c.home), std::string::npos) << c.home;
    // The body "x" is no report either, yet the answer must be about the deadline, so a late file
    // gets that reason.
    auto res = server.client().Post("/upload", {{"Accept-Language", c.lang}},
                                    httplib::MultipartFormDataItems{{"report", "x", "RK3A.log", ""}});
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find(c.refusal), std::string::npos) << res->body;
  }
}

using report_test::on_path;

TEST_F(ServeLanguage, ChromiumGetsThePageInTheLanguageItAsksFor) {
  const std::string chromium = on_path("chromium");
  // A missing browser fails the test rather than skipping it, so the check cannot quietly drop out
  // of a run.
  ASSERT_FALSE(chromium.empty()) << "Chromium is not installed (make test installs it)";
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  struct Case {
    const char* lang;
    const char* heading;
  } cases[] = {{"ru", "Отправить отчёт"}, {"en", "Send the report"}};
  for (const Case& c : cases) {
    // A new profile for each language, also used as HOME, keeps settings and cache of the first
    // run from affecting the second.
    TempDir profile;
    std::vector<std::string> args = report_test::headless_chromium(profile.path().string());
    // --accept-lang sets what the browser sends as Accept-Language; --lang sets the language of
    // the browser itself. Both are given so that they agree.
    args.push_back(std::string("--accept-lang=") + c.lang);
    args.push_back(std::string("--lang=") + c.lang);
    // Prints the page as the browser holds it after loading. Attributes are written there with
    // double quotes, so lang_of can read this output as it reads a plain response.
    args.push_back("--dump-dom");
    args.push_back("http://127.0.0.1:" + std::to_string(server.port()) + "/");
    report_test::RunOptions browser;
    browser.env["HOME"] = profile.path().string();
    report_test::Run page = report_test::run_program(chromium, args, browser);
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(lang_of(page.out), c.lang) << page.out;
    EXPECT_NE(page.out.find(c.heading), std::string::npos) << page.out;
  }
}

}  // namespace
