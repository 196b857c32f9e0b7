// The log robot end to end: the real logbook-report serve on a loopback port, driven over HTTP as teams
// and judges would, with the database and the files under its data directory read back.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <filesystem>

#include "tests/report/run_report.h"
#include "tests/serve/serve_harness.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::TempDir;
using serve_test::clean_report;
using serve_test::report_of;
using serve_test::rows;
using serve_test::Server;

constexpr const char* kPolicy = "default-src 'none'; style-src 'unsafe-inline'; img-src data:";

class ServeTest : public ::testing::Test {
 protected:
  std::string data() const { return (dir.path() / "data").string(); }
  std::string password_file() const { return dir.put("pw", "s3cret pass\n"); }
  httplib::Headers judge_auth(const std::string& password = "s3cret pass") const {
    return {httplib::make_basic_authentication_header("judge", password)};
  }
  TempDir dir;
};

// A report with findings: Sent of line 2 breaks the relay chain, line 3 repeats RK3B within the window.
std::string report_with_findings() {
  return report_of(
      "RK3A", {"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001099", "003 1204 RK3B 001003 001003"});
}

TEST_F(ServeTest, GoodFileIsReceiptedAfterItsFileAndRowAreStored) {
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  std::string bytes = clean_report("RK3A");
  auto res = server.upload(bytes, "rk3a final.log");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  std::string sha = report::serve::sha256_hex(bytes);
  EXPECT_EQ(serve_test::between(res->body, "<td id=\"submission\">", "<"), "1");
  EXPECT_EQ(serve_test::between(res->body, "<td id=\"team\">", "<"), "RK3A");
  EXPECT_NE(res->body.find(sha), std::string::npos);
  EXPECT_NE(res->body.find("latest submission"), std::string::npos);
  EXPECT_NE(res->body.find("RK3A.log: 0 errors, 0 warnings; 4 lines, 4 contacts"), std::string::npos);
  EXPECT_EQ(read_file(data() + "/current/RK3A.log"), bytes);
  EXPECT_EQ(read_file(data() + "/files/" + sha + ".log"), bytes);
  std::vector<serve_test::Row> r = rows(data());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].team, "RK3A");
  EXPECT_EQ(r[0].file_name, "rk3a final.log");
  EXPECT_EQ(r[0].sha256, sha);
  EXPECT_EQ(r[0].size, static_cast<long long>(bytes.size()));
  EXPECT_EQ(r[0].status, "accepted");
  EXPECT_EQ(server.stop(), 0);
  EXPECT_NE(server.err().find("stopped"), std::string::npos);
}

TEST_F(ServeTest, FindingsAreShownLineByLineAsCheckPrintsThem) {
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  std::string bytes = report_with_findings();
  auto res = server.upload(bytes);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << "errors do not refuse a readable report";
  dir.put("RK3A.log", bytes);
  report_test::Run check = report_test::run_report(
      {"check", "RK3A.log"}, {.cwd = dir.path().string(), .env = {}, .stdout_path = {}});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(": error: "), std::string::npos);
  EXPECT_NE(check.out.find(": warning: "), std::string::npos);
  // check's lines, each finding about a log line followed by that line as keyed.
  std::string shown =
      serve_test::page_text(serve_test::between(res->body, "<pre id=\"findings\">", "</pre>"));
  EXPECT_NE(shown.find("\n    line 2: 002 1203 RK3C 002001 001099\n"), std::string::npos) << shown;
  EXPECT_EQ(std::regex_replace(shown, std::regex("    line \\d+: [^\n]*\n"), ""), check.out);
  EXPECT_NE(res->body.find("Received, with 2 errors"), std::string::npos) << "not the success heading";
  std::vector<serve_test::Row> r = rows(data());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].findings, check.out);
  EXPECT_GE(r[0].errors, 1);
  EXPECT_GE(r[0].warnings, 1);
}

TEST_F(ServeTest, UnreadableFilesAreRefusedWithTheReasonAndKeptForTheJudges) {
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  logfile::Key other = logfile::key_of("QwErTyUi");
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"another key", clean_report("RK3A").substr(0), nullptr},
      {"a text file", "Dear judges,\nhere is our log.\n",
       "This file is not a report of the program. Send CALL.log"},
      {"cut short", clean_report("RK3A").substr(0, 300),
       "This file is cut short: it ends before the report does."},
  };
  cases[0].bytes = report_of("RK3A", {"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001002"}, other);
  cases[0].reason = "This file was written with another key. Save it again in the program with the contest";
  for (const Case& c : cases) {
    auto res = server.upload(c.bytes);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 422) << c.what;
    EXPECT_NE(res->body.find(c.reason), std::string::npos) << c.what << ": " << res->body;
    EXPECT_EQ(res->body.find("id=\"receipt\""), std::string::npos) << c.what;
  }
  std::vector<serve_test::Row> r = rows(data());
  ASSERT_EQ(r.size(), 3u);
  for (const auto& row : r) EXPECT_NE(row.status, "accepted");
  // As the judge takes them from a folder: the files of another key and cut short are RK3A's report, not
  // checked (the entry's call sign, or the file name's), the text file nobody's.
  EXPECT_EQ(r[0].team, "RK3A");
  EXPECT_EQ(r[1].team, "");
  EXPECT_EQ(r[2].team, "RK3A");
  EXPECT_EQ(read_file(data() + "/current/RK3A.log"), cases[2].bytes) << "RK3A's latest, for the judge";
  // A readable report replaces it; a refused one never replaces a readable one.
  std::string good = clean_report("RK3A");
  ASSERT_EQ(server.upload(good)->status, 200);
  ASSERT_EQ(server.upload(cases[0].bytes)->status, 422);
  EXPECT_EQ(read_file(data() + "/current/RK3A.log"), good);
}

TEST_F(ServeTest, AClientFileNameNeverBecomesAPathAndIsShownEscaped) {
  Server server(data(), {"--judge-password-file", password_file()});
  ASSERT_TRUE(server.running()) << server.err();
  std::string name = "../../evil\x1b]0;x\x07<b>&\".log";
  auto res = server.upload(clean_report("RK3A"), name);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body.find('\x1b'), std::string::npos);
  EXPECT_EQ(res->body.find("<b>"), std::string::npos);
  EXPECT_NE(res->body.find("../../evil\\x1b]0;x\\x07&lt;b&gt;&amp;&quot;.log"), std::string::npos)
      << res->body;
  EXPECT_FALSE(fs::exists(dir.path() / "evil\x1b]0;x\x07<b>&\".log"));
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    names.insert(e.path().filename().string());
  for (const std::string& n : names) EXPECT_EQ(n.find("evil"), std::string::npos) << n;
  auto judges = server.client().Get("/judge/", judge_auth());
  ASSERT_TRUE(judges);
  EXPECT_EQ(judges->body.find('\x1b'), std::string::npos);
  EXPECT_EQ(judges->body.find("<b>"), std::string::npos);
  EXPECT_EQ(rows(data()).at(0).file_name, name) << "the name is kept as text";
}

TEST_F(ServeTest, ABodyOverTheLimitIsRefusedBeforeItIsRead) {
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  // 10 MB declared, or a body in chunks (which declares no length), or none: only the first 64 KiB are
  // sent, and the answer must come without the rest, for the upload and for every other path.
  const std::string part =
      "--xyz\r\nContent-Disposition: form-data; name=\"report\"; filename=\"big.log\"\r\n\r\n" +
      std::string(65536, 'a');
  struct Case {
    const char* path;
    const char* length;
    const char* status;
  } cases[] = {
      {"/upload", "Content-Length: 10485760\r\n", "413"},
      {"/judge/run", "Content-Length: 10485760\r\n", "413"},
      {"/upload", "Transfer-Encoding: chunked\r\n", "411"},
      {"/judge/run", "Transfer-Encoding: chunked\r\n", "411"},
      {"/upload", "", "411"},
  };
  for (const Case& c : cases) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string body = std::string(c.length).find("chunked") != std::string::npos ? "10000\r\n" + part : part;
    std::string head = "POST " + std::string(c.path) +
                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=xyz\r\n" +
                       c.length + "\r\n" + body;
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1) << c.path << " " << c.length << ": no answer while the body is coming";
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ::close(fd);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)).substr(0, 12),
              std::string("HTTP/1.1 ") + c.status)
        << c.path << " " << c.length;
  }

  // A whole 10 MB body sent through the client gets 413 too, and a file just over 64 KiB as well.
  auto big = server.upload(std::string(10 * 1024 * 1024, 'x'));
  if (big) {
    EXPECT_EQ(big->status, 413);
  }
  auto over = server.upload(std::string(64 * 1024 + 1, 'x'));
  ASSERT_TRUE(over);
  EXPECT_EQ(over->status, 413);
  EXPECT_TRUE(rows(data()).empty());
  EXPECT_TRUE(fs::is_empty(data() + "/files"));
}

TEST_F(ServeTest, AResubmissionReplacesTheCurrentFileAndKeepsTheHistory) {
  std::string first = clean_report("RK3A"), second = report_with_findings();
  {
    Server server(data(), {"--judge-password-file", password_file()});
    ASSERT_TRUE(server.running()) << server.err();
    ASSERT_EQ(server.upload(first)->status, 200);
    ASSERT_EQ(server.upload(second)->status, 200);
    EXPECT_EQ(read_file(data() + "/current/RK3A.log"), second);
    EXPECT_EQ(server.stop(), 0);
  }
  // Started again on the same directory it goes on: the history is there and the numbers go on.
  Server server(data(), {"--judge-password-file", password_file()});
  ASSERT_TRUE(server.running()) << server.err();
  auto third = server.upload(clean_report("RK3B"));
  ASSERT_TRUE(third);
  EXPECT_EQ(serve_test::between(third->body, "<td id=\"submission\">", "<"), "3");
  auto judges = server.client().Get("/judge/", judge_auth());
  ASSERT_TRUE(judges);
  std::string teams = serve_test::between(judges->body, "<table id=\"teams\">", "</table>");
  EXPECT_NE(teams.find("/judge/file/1"), std::string::npos) << "the earlier submission is listed";
  EXPECT_NE(teams.find("/judge/file/2"), std::string::npos);
  EXPECT_NE(teams.find("RK3B"), std::string::npos);
  auto file1 = server.client().Get("/judge/file/1", judge_auth());
  ASSERT_TRUE(file1);
  EXPECT_EQ(file1->status, 200);
  EXPECT_EQ(file1->body, first);
  EXPECT_EQ(file1->get_header_value("Content-Disposition"), "attachment; filename=\"RK3A-1.log\"");
  EXPECT_EQ(rows(data()).size(), 3u);
}

TEST_F(ServeTest, ASecondRobotOnTheSameDirectoryIsRefused) {
  Server first(data());
  ASSERT_TRUE(first.running()) << first.err();
  report_test::Run second = report_test::run_report({"serve", "--data", data(), "--listen", "127.0.0.1:0"});
  EXPECT_EQ(second.status, 2);
  EXPECT_NE(second.err.find("in use by another logbook-report serve"), std::string::npos) << second.err;
  EXPECT_EQ(first.upload(clean_report("RK3A"))->status, 200);
}

TEST_F(ServeTest, ATeamsOwnKeyFromTheKeysFile) {
  logfile::Key own = logfile::key_of("QwErTyUi");
  Server server(data(),
                {"--keys", dir.put("keys", "# RK3B keys its log with its own key\nRK3B.log QwErTyUi\n")});
  ASSERT_TRUE(server.running()) << server.err();
  std::string rk3b = report_of("RK3B", {"001 1201 RK3A 000001 000001"}, own);
  auto res = server.upload(rk3b);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(read_file(data() + "/current/RK3B.log"), rk3b);
  EXPECT_EQ(server.upload(clean_report("RK3A"))->status, 200) << "the others in the contest's key";
  EXPECT_EQ(server.upload(report_of("RK3A", {"001 1200 RK3B 000001 000001"}, own))->status, 422);
  EXPECT_EQ(server.err().find("QwErTyUi"), std::string::npos) << "a key is never shown";
}

TEST_F(ServeTest, AnUploadThatCannotBeStoredGetsNoReceiptAndNoServerPath) {
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  fs::remove_all(data() + "/files");
  dir.put("data/files", "no directory");  // the files' directory gone: nothing can be written there
  auto res = server.upload(clean_report("RK3A"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(res->body.find("id=\"receipt\""), std::string::npos);
  EXPECT_NE(res->body.find("no receipt"), std::string::npos);
  EXPECT_EQ(res->body.find(dir.path().string()), std::string::npos);
  EXPECT_EQ(res->body.find("files/"), std::string::npos);
  EXPECT_TRUE(rows(data()).empty());
  EXPECT_FALSE(fs::exists(data() + "/current/RK3A.log"));
  server.stop();  // its standard error read to the end
  EXPECT_NE(server.err().find("cannot store an upload: files/"), std::string::npos) << server.err();
}

TEST_F(ServeTest, AfterTheDeadlineUploadsAreRefusedAndTheJudgesGoOn) {
  Server server(data(), {"--deadline", "2001-02-03T04:05Z", "--judge-password-file", password_file()});
  ASSERT_TRUE(server.running()) << server.err();
  auto res = server.upload(clean_report("RK3A"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
  EXPECT_NE(res->body.find("2001-02-03 04:05 UTC"), std::string::npos);
  EXPECT_NE(res->body.find("deadline"), std::string::npos);
  auto page = server.client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body.find("<form"), std::string::npos);
  auto judges = server.client().Get("/judge/", judge_auth());
  ASSERT_TRUE(judges);
  EXPECT_EQ(judges->status, 200);
  EXPECT_TRUE(rows(data()).empty());
}

TEST_F(ServeTest, TheJudgesPagesNeedThePassword) {
  {
    Server server(data());
    ASSERT_TRUE(server.running()) << server.err();
    auto res = server.client().Get("/judge/", judge_auth());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403) << "without --judge-password-file the judges' pages are refused";
  }
  Server server(data(), {"--judge-password-file", password_file()});
  ASSERT_TRUE(server.running()) << server.err();
  ASSERT_EQ(server.upload(clean_report("RK3A"))->status, 200);
  for (const std::string path : {"/judge/", "/judge/file/1", "/results/ubn/RK3A.txt"}) {
    auto none = server.client().Get(path);
    ASSERT_TRUE(none) << path;
    EXPECT_EQ(none->status, 401) << path;
    EXPECT_EQ(none->get_header_value("WWW-Authenticate").substr(0, 6), "Basic ") << path;
    auto wrong = server.client().Get(path, judge_auth("s3cret pas"));
    ASSERT_TRUE(wrong) << path;
    EXPECT_EQ(wrong->status, 401) << path;
    EXPECT_EQ(wrong->body.find("RK3A"), std::string::npos) << path;
  }
  auto other_user =
      server.client().Get("/judge/", {httplib::make_basic_authentication_header("team", "s3cret pass")});
  EXPECT_EQ(other_user->status, 401);
  EXPECT_EQ(server.client().Get("/judge/", judge_auth())->status, 200);
  // Nothing but a stored file or a UBN report is served, whatever the path asks for.
  for (const std::string path :
       {"/judge/file/999", "/judge/file/..%2Fsubmissions.sqlite", "/results/ubn/..%2F..%2Fsubmissions.sqlite",
        "/results/ubn/.hidden.txt", "/results/..%2Fsubmissions.sqlite"}) {
    auto res = server.client().Get(path, judge_auth());
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("SQLite"), std::string::npos) << path;
  }
}

TEST_F(ServeTest, JudgeNowChecksItsTokenAndPublishesTheRanking) {
  Server server(data(), {"--judge-password-file", password_file()});
  ASSERT_TRUE(server.running()) << server.err();
  // Two teams that worked each other: the judge confirms both halves.
  ASSERT_EQ(server.upload(report_of("RK3A", {"001 1200 RK3B 000001 000001"}))->status, 200);
  ASSERT_EQ(server.upload(report_of("RK3B", {"001 1201 RK3A 000001 000001"}))->status, 200);
  EXPECT_EQ(server.client().Get("/results/")->status, 404);
  auto page = server.client().Get("/judge/", judge_auth());
  ASSERT_TRUE(page);
  std::string token = serve_test::between(page->body, "name=\"token\" value=\"", "\"");
  ASSERT_EQ(token.size(), 64u);
  auto no_token = server.client().Post("/judge/run", judge_auth(), httplib::Params{});
  ASSERT_TRUE(no_token);
  EXPECT_EQ(no_token->status, 403);
  auto wrong =
      server.client().Post("/judge/run", judge_auth(), httplib::Params{{"token", std::string(64, '0')}});
  EXPECT_EQ(wrong->status, 403);
  auto unauthorised = server.client().Post("/judge/run", httplib::Params{{"token", token}});
  EXPECT_EQ(unauthorised->status, 401);
  EXPECT_FALSE(fs::exists(data() + "/results/results.html"));

  auto run = server.client().Post("/judge/run", judge_auth(), httplib::Params{{"token", token}});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 200) << run->body;
  EXPECT_NE(run->body.find("judged 2 reports"), std::string::npos) << run->body;
  EXPECT_EQ(run->body.find(dir.path().string()), std::string::npos) << "no path of the server";
  // Judged for the judges only: the public page waits for Publish, which takes its own form's token.
  EXPECT_EQ(server.client().Get("/results/")->status, 404);
  auto draft = server.client().Get("/judge/draft/results.html", judge_auth());
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->status, 200);
  EXPECT_EQ(draft->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(server.client().Get("/judge/draft/results.html")->status, 401);
  httplib::Params publish_form = serve_test::form_fields(run->body, "/judge/publish");
  ASSERT_EQ(publish_form.find("token")->second.size(), 64u);
  httplib::Params judge_token = publish_form;
  judge_token.find("token")->second = token;
  EXPECT_EQ(server.client().Post("/judge/publish", judge_auth(), judge_token)->status, 403)
      << "the Judge now form's token publishes nothing";
  auto publish = server.client().Post("/judge/publish", judge_auth(), publish_form);
  ASSERT_TRUE(publish);
  EXPECT_EQ(publish->status, 200) << publish->body;
  EXPECT_EQ(server.client().Post("/judge/publish", judge_auth(), publish_form)->status, 409)
      << "a form is sent once";
  auto results = server.client().Get("/results/");
  ASSERT_TRUE(results);
  EXPECT_EQ(results->status, 200);
  EXPECT_EQ(results->body, read_file(data() + "/results/results.html"));
  EXPECT_NE(results->body.find("RK3A"), std::string::npos);
  auto text = server.client().Get("/results/results.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->status, 200);
  EXPECT_NE(text->body.find("RK3B"), std::string::npos);
  EXPECT_EQ(server.client().Get("/results/results.csv")->status, 200);
  auto ubn = server.client().Get("/results/ubn/RK3A.txt", judge_auth());
  ASSERT_TRUE(ubn);
  EXPECT_EQ(ubn->status, 200);
  EXPECT_EQ(ubn->body, read_file(data() + "/results/ubn/RK3A.txt"));
}

TEST_F(ServeTest, TenUploadsAMinuteFromOneAddress) {
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(server.upload(clean_report("RK3A"))->status, 200) << i;
  auto res = server.upload(clean_report("RK3A"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 429);
  EXPECT_EQ(res->get_header_value("Retry-After"), "60");
  EXPECT_EQ(rows(data()).size(), 10u);
  EXPECT_EQ(server.client().Get("/")->status, 200) << "pages are not limited";
}

TEST_F(ServeTest, EveryAnswerHasThePolicyNoScriptAndNoServerPath) {
  Server server(data(), {"--title", "Field Day <2026> & \"co\""});
  ASSERT_TRUE(server.running()) << server.err();
  std::vector<httplib::Result> answers;
  answers.push_back(server.client().Get("/"));
  answers.push_back(server.client().Get("/no/such/page"));
  answers.push_back(server.client().Get("/judge/"));
  answers.push_back(server.upload(clean_report("RK3A")));
  answers.push_back(server.upload("junk"));
  answers.push_back(server.client().Post("/upload", "x", "text/plain"));
  answers.push_back(server.client().Get("/results/"));
  for (const auto& a : answers) {
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get_header_value("Content-Security-Policy"), kPolicy) << a->status;
    EXPECT_EQ(a->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(a->body.find("<script"), std::string::npos) << a->status;
    EXPECT_EQ(a->body.find(dir.path().string()), std::string::npos) << a->status;
    EXPECT_NE(a->body.find("Field Day &lt;2026&gt; &amp; &quot;co&quot;"), std::string::npos) << a->body;
  }
  EXPECT_EQ(answers[1]->status, 404);
  EXPECT_EQ(answers[5]->status, 400);
  // One line per request: time, address, method, path, status, bytes, duration.
  server.stop();
  std::regex line(
      R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 (GET|POST) (/\S*) (\d{3}) (\d+) \d+\.\dms( #\d+ (\w+|-))?$)");
  int lines = 0;
  std::istringstream err(server.err());
  for (std::string l; std::getline(err, l);) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    ++lines;
    if (m[2] == "/no/such/page") {
      EXPECT_EQ(m[3], "404");
    }
  }
  EXPECT_EQ(lines, 7) << server.err();
}

TEST_F(ServeTest, BadOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"serve"}, "--data"},
      {{"serve", "--data", data(), "--deadline", "2026-13-01T00:00Z"}, "--deadline"},
      {{"serve", "--data", data(), "--listen", "localhost"}, "--listen"},
      {{"serve", "--data", data(), "--judge-password-file", (dir.path() / "missing").string()}, "missing"},
      {{"serve", "--data", dir.put("plain", "x")}, "plain"},
      {{"serve", "--data", data(), "--keys", dir.put("keys", "RK3A.log\n")}, "without a key"},
  };
  for (const Case& c : cases) {
    report_test::Run run = report_test::run_report(c.args);
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

}  // namespace

namespace {

TEST_F(ServeTest, TheReceivedPageNamesEveryTeamWithItsTimeAndWhetherItHasErrorsAndNothingMore) {
  Server server(data(), {"--judge-password-file", password_file()});
  ASSERT_TRUE(server.running()) << server.err();
  auto home = server.client().Get("/");
  EXPECT_NE(home->body.find("href=\"/received\""), std::string::npos);
  EXPECT_EQ(home->body.find("href=\"/results/\""), std::string::npos) << "no results to link yet";
  ASSERT_EQ(server.upload(clean_report("RK3A"))->status, 200);
  ASSERT_EQ(server.upload(report_with_findings(), "secret-name.log")->status,
            200);  // RK3A again, with errors
  ASSERT_EQ(server.upload(report_of("RK3B", {"001 1200 RK3A 000001 000001"}))->status, 200);
  ASSERT_EQ(server.upload("junk", "junk-name.log")->status, 422);
  auto page = server.client().Get("/received");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  std::string text =
      serve_test::page_text(serve_test::between(page->body, "<table id=\"received\">", "</table>"));
  std::vector<serve_test::Row> r = rows(data());
  EXPECT_NE(text.find("RK3A"), std::string::npos) << text;
  EXPECT_NE(text.find("RK3B"), std::string::npos);
  EXPECT_NE(text.find("no errors"), std::string::npos) << "RK3B";
  EXPECT_NE(text.find("error"), text.rfind("no errors")) << "RK3A's latest has errors";
  for (const char* hidden : {"secret-name", "junk-name", ".log:", "/judge/file"})
    EXPECT_EQ(page->body.find(hidden), std::string::npos) << hidden;
  // The latest submission's time and check, with a short note where another one counts: the one the
  // judges pinned, or an earlier one when the latest could not be read.
  auto judges_page = server.client().Get("/judge/", judge_auth());
  ASSERT_EQ(server.client()
                .Post("/judge/pin", judge_auth(),
                      httplib::Params{
                          {"token", serve_test::between(judges_page->body, "name=\"token\" value=\"", "\"")},
                          {"team", "RK3A"},
                          {"submission", "1"}})
                ->status,
            302);
  ASSERT_EQ(
      server
          .upload(report_of("RK3B", {"001 1200 RK3A 000001 000001"}, logfile::key_of("QwErTyUi")), "RK3B.log")
          ->status,
      422);
  r = rows(data());
  ASSERT_EQ(r.size(), 5u);
  ASSERT_EQ(r[4].team, "RK3B") << "the wrong-key file is RK3B's, not checked";
  page = server.client().Get("/received");
  const std::string table = serve_test::between(page->body, "<table id=\"received\">", "</table>");
  std::string rk3a = serve_test::page_text(serve_test::between(table, "<td>RK3A</td>", "</tr>"));
  std::string rk3b = serve_test::page_text(serve_test::between(table, "<td>RK3B</td>", "</tr>"));
  EXPECT_NE(rk3a.find(r[1].received), std::string::npos) << "the latest's time: " << rk3a;
  EXPECT_NE(rk3a.find("2 errors"), std::string::npos) << rk3a;
  EXPECT_NE(rk3a.find("The judges count submission 1, received " + r[0].received + "."), std::string::npos)
      << rk3a;
  EXPECT_NE(rk3b.find("not checked"), std::string::npos) << rk3b;
  EXPECT_NE(rk3b.find("Submission 3, received " + r[2].received + ", counts."), std::string::npos) << rk3b;
  EXPECT_EQ(rk3b.find("judges"), std::string::npos) << "RK3B has no pin: " << rk3b;
  // Once the judges have published, the home page links the results.
  auto judges = server.client().Get("/judge/", judge_auth());
  std::string token = serve_test::between(judges->body, "name=\"token\" value=\"", "\"");
  auto run = server.client().Post("/judge/run", judge_auth(), httplib::Params{{"token", token}});
  ASSERT_EQ(run->status, 200);
  EXPECT_EQ(server.client().Get("/")->body.find("href=\"/results/\""), std::string::npos)
      << "not yet published";
  ASSERT_EQ(server.client()
                .Post("/judge/publish", judge_auth(), serve_test::form_fields(run->body, "/judge/publish"))
                ->status,
            200);
  EXPECT_NE(server.client().Get("/")->body.find("href=\"/results/\""), std::string::npos);
}

}  // namespace
