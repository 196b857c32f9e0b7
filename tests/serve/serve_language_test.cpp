// The log robot in both languages: each page in Russian or English by the browser's Accept-Language (ru
// when it comes before en), --lang for a browser that asks for neither, ?lang= to switch, and a link on each
// page to the other language; the receipt, check's findings, a refusal and the judges' page in the page's
// language; and the same in a real browser (headless Chromium asked for ru, then for en).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"
#include "tests/serve/serve_harness.h"

namespace {

using report_test::TempDir;
using serve_test::report_of;
using serve_test::Server;

std::string lang_of(const std::string& page) {
  const std::size_t at = page.find("<html lang=\"");
  return at == std::string::npos ? "" : page.substr(at + 12, 2);
}

class ServeLanguage : public ::testing::Test {
 protected:
  std::string data() const { return (dir.path() / "data").string(); }
  std::string get(const Server& s, const std::string& path, const std::string& accept) const {
    httplib::Headers h;
    if (!accept.empty()) h.insert({"Accept-Language", accept});
    auto res = s.client().Get(path, h);
    return res ? res->body : "";
  }
  TempDir dir;
};

TEST_F(ServeLanguage, TheBrowsersLanguageChoosesThePage) {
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
  for (const Case& c : cases) {
    const std::string page = get(server, c.path, c.accept);
    EXPECT_EQ(lang_of(page), c.lang) << c.accept << " " << c.path;
    if (c.lang == "ru") {
      EXPECT_NE(page.find("href=\"?lang=en\" hreflang=\"en\" lang=\"en\">English</a>"), std::string::npos);
    } else {
      EXPECT_NE(page.find("href=\"?lang=ru\" hreflang=\"ru\" lang=\"ru\">Русский</a>"), std::string::npos);
    }
  }
  EXPECT_NE(get(server, "/", "ru").find("Отправить отчёт"), std::string::npos);
  EXPECT_NE(get(server, "/", "en").find("Send the report"), std::string::npos);
  EXPECT_NE(get(server, "/nowhere", "ru").find("Такой страницы нет."), std::string::npos);
}

TEST_F(ServeLanguage, ReceiptFindingsRefusalAndJudgesPageInThePagesLanguage) {
  const std::string password = dir.put("pw", "s3cret pass\n");
  Server server(data(), {"--judge-password-file", password});
  ASSERT_TRUE(server.running()) << server.err();
  const std::string report = report_of(
      "RK3A", {"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001099", "003 1204 RK3B 001003 001003"});
  httplib::MultipartFormDataItems items = {{"report", report, "RK3A.log", "application/octet-stream"}};
  auto ru = server.client().Post("/upload", {{"Accept-Language", "ru"}}, items);
  ASSERT_TRUE(ru);
  EXPECT_EQ(lang_of(ru->body), "ru");
  for (const char* text : {"Получен, 2 ошибки", "Квитанция", "Проверка: 2 ошибки, 1 предупреждение",
                           "RK3A.log:2: ошибка: разрыв эстафеты: переданный номер 001099 должен быть 001002",
                           "предупреждение: повтор: RK3B снова через 4 минуты после строки 1"})
    EXPECT_NE(ru->body.find(text), std::string::npos) << text << "\n" << ru->body;
  auto en = server.client().Post("/upload", {{"Accept-Language", "en"}}, items);
  ASSERT_TRUE(en);
  EXPECT_NE(en->body.find("RK3A.log:2: error: relay chain broken: Sent 001099 should be 001002"),
            std::string::npos);

  httplib::MultipartFormDataItems bad = {{"report", "not a report\n", "x.log", "application/octet-stream"}};
  auto refused = server.client().Post("/upload", {{"Accept-Language", "ru"}}, bad);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
  EXPECT_NE(refused->body.find("Отчёт отклонён"), std::string::npos) << refused->body;
  EXPECT_NE(refused->body.find("Этот файл — не отчёт программы."), std::string::npos) << refused->body;

  httplib::Headers judge = {httplib::make_basic_authentication_header("judge", "s3cret pass"),
                            {"Accept-Language", "ru"}};
  auto judges = server.client().Get("/judge/", judge);
  ASSERT_TRUE(judges);
  for (const char* text :
       {"Команды (1)", "Судить сейчас", "Отклонённые файлы (1)", "2 ошибки, 1 предупреждение"})
    EXPECT_NE(judges->body.find(text), std::string::npos) << text << "\n" << judges->body;
}

// A Cabrillo upload's importer findings in the page's language, whatever the robot's locale.
TEST_F(ServeLanguage, TheImportersFindingsInThePagesLanguageNotTheLocales) {
  const std::string cbr =
      "START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\n"
      "QSO: 7000 CW 2027-01-02 0901 RK3A 000001 RK3B 000001\r\n"
      "QSO: 7000 CW 2027-01-02 0903 RK3A 001002 UA3ABC 000007\r\n"
      "X-QSO: 7000 CW 2027-01-02 0904 RK3A 007003 RK3C 000001\r\nEND-OF-LOG:\r\n";
  const std::string unreadable = "START-OF-LOG: 3.0\r\nCALLSIGN: RK3A\r\n";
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
    Server server((dir.path() / c.locale).string(), {}, {"/usr/bin/env", std::string("LANG=") + c.locale});
    ASSERT_TRUE(server.running()) << server.err();
    auto upload = [&](const std::string& bytes) {
      httplib::MultipartFormDataItems items = {{"report", bytes, "rk3a.cbr", "application/octet-stream"}};
      auto res = server.client().Post("/upload", {{"Accept-Language", c.accept}}, items);
      return res ? serve_test::page_text(res->body) : std::string();
    };
    const std::string taken = upload(cbr), refused = upload(unreadable);
    EXPECT_NE(taken.find(c.findings[0]), std::string::npos) << taken;
    EXPECT_NE(taken.find(c.findings[1]), std::string::npos) << taken;
    EXPECT_NE(refused.find(c.findings[2]), std::string::npos) << refused;
  }
}

std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0;;) {
    std::size_t end = dirs.find(':', start);
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

TEST_F(ServeLanguage, ChromiumGetsThePageInTheLanguageItAsksFor) {
  const std::string chromium = on_path("chromium");
  ASSERT_FALSE(chromium.empty()) << "Chromium is not installed (make test installs it)";
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  struct Case {
    const char* lang;
    const char* heading;
  } cases[] = {{"ru", "Отправить отчёт"}, {"en", "Send the report"}};
  for (const Case& c : cases) {
    TempDir profile;
    std::vector<std::string> args = {"--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.path().string(),
                                     std::string("--accept-lang=") + c.lang,
                                     std::string("--lang=") + c.lang};
    if (::geteuid() == 0) args.push_back("--no-sandbox");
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
