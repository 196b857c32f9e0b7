// A team's report is the team's: each row keeps its sender's address, a resubmission from another address
// is flagged for the judges, the judges pin the submission that counts (kept across a restart, current/
// following it), and the judges' forms take only their own page's token from their own origin, with
// wrong passwords slowed down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "tests/serve/serve_harness.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::TempDir;
using serve_test::between;
using serve_test::clean_report;
using serve_test::report_of;
using serve_test::rows;
using serve_test::Server;

class ServeTeams : public ::testing::Test {
 protected:
  std::string data() const { return (dir.path() / "data").string(); }
  std::vector<std::string> args() const {
    return {"--judge-password-file", dir.put("pw", "s3cret\n"), "--uploads-per-minute", "0"};
  }
  static httplib::Headers judge(const std::string& password = "s3cret") {
    return {httplib::make_basic_authentication_header("judge", password)};
  }
  // The judges' page and the token of its forms.
  static std::pair<std::string, std::string> judges_page(const Server& server) {
    auto page = server.client().Get("/judge/", judge());
    if (!page) return {};
    return {page->body, between(page->body, "name=\"token\" value=\"", "\"")};
  }
  static int pin(const Server& server, const std::string& token, const std::string& team,
                 const std::string& id, httplib::Headers headers = judge()) {
    auto res = server.client().Post("/judge/pin", headers,
                                    httplib::Params{{"token", token}, {"team", team}, {"submission", id}});
    return res ? res->status : -1;
  }
  TempDir dir;
};

// An upload from another loopback address than the harness client's 127.0.0.1.
int upload_from(const char* address, int port, const std::string& bytes) {
  int fd = serve_test::connect_from(address, port);
  std::string request = serve_test::upload_request(bytes);
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer = serve_test::read_all(fd, std::chrono::seconds(5));
  ::close(fd);
  return answer.size() > 12 ? std::stoi(answer.substr(9, 3)) : -1;
}

TEST_F(ServeTeams, AResubmissionFromAnotherAddressIsFlaggedAndThePinHoldsCurrent) {
  std::string first = clean_report("RK3A");
  std::string forged = report_of("RK3A", {"001 1200 RK3B 000001 000001"});
  std::string later = report_of("RK3A", {"001 1200 RK3B 000001 000001", "002 1201 RK3C 000002 000002"});
  {
    Server server(data(), args());
    ASSERT_TRUE(server.running()) << server.err();
    ASSERT_EQ(server.upload(first)->status, 200);                     // #1 from 127.0.0.1
    ASSERT_EQ(upload_from("127.0.0.2", server.port(), forged), 200);  // #2 from another address
    std::vector<serve_test::Row> r = rows(data());
    ASSERT_EQ(r.size(), 2u);
    auto [page, token] = judges_page(server);
    EXPECT_NE(page.find("from another address than #1"), std::string::npos) << page;
    EXPECT_EQ(read_file(data() + "/current/RK3A.log"), forged);
    // The judges pin #1: current/ follows, and a later upload does not replace it.
    EXPECT_EQ(pin(server, token, "RK3A", "1"), 302);
    EXPECT_EQ(read_file(data() + "/current/RK3A.log"), first);
    auto third = server.upload(later);  // #3
    ASSERT_EQ(third->status, 200);
    EXPECT_EQ(read_file(data() + "/current/RK3A.log"), first);
    // Its receipt tells the team so, rather than that it replaces the earlier ones.
    EXPECT_NE(third->body.find("The judges count submission 1 of RK3A"), std::string::npos) << third->body;
    EXPECT_EQ(third->body.find("replaces"), std::string::npos) << third->body;
    EXPECT_NE(judges_page(server).first.find("pinned"), std::string::npos);
    // A submission of another team, or a refused one, is no pin.
    EXPECT_EQ(pin(server, judges_page(server).second, "RK3B", "1"), 409);
    EXPECT_EQ(read_file(data() + "/current/RK3A.log"), first);
  }
  // The pin is in the database: a restart keeps it, with current/ put right from it.
  fs::remove(data() + "/current/RK3A.log");
  Server again(data(), args());
  ASSERT_TRUE(again.running()) << again.err();
  EXPECT_EQ(read_file(data() + "/current/RK3A.log"), first);
  EXPECT_EQ(pin(again, judges_page(again).second, "RK3A", "0"), 302) << "the latest counts again";
  EXPECT_EQ(read_file(data() + "/current/RK3A.log"), later);
}

TEST_F(ServeTeams, TheJudgesFormsTakeTheirOwnPagesTokenFromTheirOwnOrigin) {
  Server server(data(), args());
  ASSERT_TRUE(server.running()) << server.err();
  ASSERT_EQ(server.upload(clean_report("RK3A"))->status, 200);
  std::string one = judges_page(server).second, two = judges_page(server).second;
  ASSERT_EQ(one.size(), 64u);
  EXPECT_NE(one, two) << "a token per page view";
  httplib::Headers cross = judge();
  cross.emplace("Origin", "http://evil.example");
  EXPECT_EQ(pin(server, one, "RK3A", "1", cross), 403);
  EXPECT_EQ(pin(server, std::string(64, 'f'), "RK3A", "1"), 403);
  httplib::Headers same = judge();
  same.emplace("Origin", "http://127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(pin(server, one, "RK3A", "1", same), 302);
  EXPECT_EQ(pin(server, two, "RK3A", "0"), 302);
  // Each token is taken once: a form sent again (the Back button, a second click) changes nothing and
  // is answered with the same form afresh, whose new token works once.
  auto again = server.client().Post("/judge/pin", judge(),
                                    httplib::Params{{"token", one}, {"team", "RK3A"}, {"submission", "1"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 409);
  EXPECT_NE(again->body.find("This form was sent once already"), std::string::npos) << again->body;
  EXPECT_EQ(judges_page(server).first.find("pinned"), std::string::npos) << "the latest still counts";
  std::string fresh = between(again->body, "name=\"token\" value=\"", "\"");
  ASSERT_EQ(fresh.size(), 64u);
  EXPECT_NE(fresh, one);
  EXPECT_NE(again->body.find("name=\"submission\" value=\"1\""), std::string::npos) << again->body;
  EXPECT_EQ(pin(server, fresh, "RK3A", "1"), 302);
  EXPECT_EQ(pin(server, fresh, "RK3A", "0"), 409);
  EXPECT_NE(judges_page(server).first.find("pinned"), std::string::npos);
  // Judge now's token too, and one sent twice at once is taken by one of the two only.
  std::string token = judges_page(server).second;
  std::vector<int> statuses(2);
  std::vector<std::thread> both;
  for (int& status : statuses)
    both.emplace_back([&] {
      auto res = server.client().Post("/judge/run", judge(), httplib::Params{{"token", token}});
      status = res ? res->status : -1;
    });
  for (std::thread& t : both) t.join();
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<int>{200, 409}));
}

TEST_F(ServeTeams, FiveWrongPasswordsFromAnAddressAndTheNextAnswerIs429) {
  Server server(data(), args());
  ASSERT_TRUE(server.running()) << server.err();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(server.client().Get("/judge/", judge("guess"))->status, 401) << i;
  auto slowed = server.client().Get("/judge/", judge());
  ASSERT_TRUE(slowed);
  EXPECT_EQ(slowed->status, 429) << "even the right password waits";
  EXPECT_EQ(slowed->get_header_value("Retry-After"), "60");
  // The scheme's name in any case (RFC 7617), from an address that guessed nothing.
  int fd = serve_test::connect_from("127.0.0.2", server.port());
  std::string request = "GET /judge/ HTTP/1.1\r\nHost: x\r\nAuthorization: bAsIc " +
                        judge().begin()->second.substr(6) + "\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer = serve_test::read_all(fd, std::chrono::seconds(5));
  ::close(fd);
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200") << answer.substr(0, 300);
  EXPECT_NE(answer.find("Cache-Control: no-store"), std::string::npos);
}

TEST_F(ServeTeams, TheJudgesPageFoldsEarlierSubmissionsAndRefusedFilesIntoPagesOfTheirOwn) {
  Server server(data(), args());
  ASSERT_TRUE(server.running()) << server.err();
  for (int v = 0; v < 8; ++v) {
    std::string line = "001 1200 RK3B 00000" + std::to_string(v) + " 000001";
    ASSERT_EQ(server.upload(report_of("RK3A", {line}))->status, 200);
  }
  for (int i = 0; i < 25; ++i) {
    auto res = server.upload("junk " + std::to_string(i));
    ASSERT_EQ(res->status, 422);
    // From the 21st on the file is not kept, and the team is not told it is.
    EXPECT_EQ(res->body.find("the judges keep the file") != std::string::npos, i < 20) << i << res->body;
    EXPECT_EQ(res->body.find("This file was not kept") != std::string::npos, i >= 20) << i;
  }
  auto count = [](const std::string& page, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = page.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  std::string page = judges_page(server).first;
  EXPECT_EQ(count(page, "href=\"/judge/file/"), 1u + 5u + 20u) << "the one that counts, 5 others, 20 refused";
  EXPECT_NE(page.find("href=\"/judge/?team=RK3A\">All 8 submissions of RK3A"), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"/judge/?refused=all\">All 25 refused files"), std::string::npos);
  EXPECT_EQ(page.find("/judge/file/1\""), std::string::npos) << "the oldest is folded away";
  std::string team = server.client().Get("/judge/?team=RK3A", judge())->body;
  EXPECT_EQ(count(team, "href=\"/judge/file/"), 8u);
  std::string refused = server.client().Get("/judge/?refused=all", judge())->body;
  EXPECT_EQ(count(refused, "href=\"/judge/file/"), 25u);
  // From one address the first 20 refused files are kept, then only their rows.
  std::size_t kept = 0;
  for (const auto& e : fs::directory_iterator(data() + "/files")) kept += e.path().extension() == ".log";
  EXPECT_EQ(kept, 8u + 20u);
  EXPECT_EQ(rows(data()).size(), 8u + 25u);
  auto last = server.client().Get("/judge/file/33", judge());
  EXPECT_EQ(last->status, 404);
  EXPECT_NE(last->body.find("was not kept"), std::string::npos);
  EXPECT_EQ(server.client().Get("/judge/file/28", judge())->status, 200);
}

TEST_F(ServeTeams, JudgeNowWithNoReportSaysSoAndThePublicSetStaysUntilPublish) {
  std::vector<std::string> a = args();
  a.insert(a.end(), {"--title", "Field Day 2026", "--date", "2026-12-20"});
  Server server(data(), a);
  ASSERT_TRUE(server.running()) << server.err();
  auto judge_now = [&] {
    return server.client().Post("/judge/run", judge(),
                                httplib::Params{{"token", judges_page(server).second}});
  };
  auto publish_form = [&](const std::string& body) {
    return server.client().Post("/judge/publish", judge(), serve_test::form_fields(body, "/judge/publish"));
  };
  auto publish = [&](const std::string& body) { return publish_form(body)->status; };
  auto none = judge_now();
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 200);
  EXPECT_NE(none->body.find("Nothing to judge"), std::string::npos) << none->body;
  ASSERT_EQ(server.upload(report_of("RK3A", {"001 1200 RK3B 000001 000001"}))->status, 200);
  auto first = judge_now();
  ASSERT_EQ(first->status, 200) << first->body;
  ASSERT_EQ(publish(first->body), 200);
  std::string published = server.client().Get("/results/results.txt")->body;
  EXPECT_NE(published.find("Field Day 2026"), std::string::npos) << published;
  EXPECT_NE(published.find("2026-12-20"), std::string::npos);
  // A second team and a second run: the public set is the first until the judges publish again.
  ASSERT_EQ(server.upload(report_of("RK3B", {"001 1201 RK3A 000001 000001"}))->status, 200);
  auto second = judge_now();
  ASSERT_EQ(second->status, 200);
  EXPECT_EQ(server.client().Get("/results/results.txt")->body, published);
  EXPECT_NE(server.client().Get("/judge/draft/results.txt", judge())->body, published);
  std::string page = judges_page(server).first;
  EXPECT_NE(page.find("href=\"/judge/draft/ubn/RK3B.txt\""), std::string::npos)
      << "the new set's UBN reports";
  EXPECT_EQ(server.client().Get("/judge/draft/ubn/RK3B.txt", judge())->status, 200);
  // A third run while the second set's page is open: its Publish publishes nothing the judge has not
  // looked at, and offers the new set to look at and publish.
  ASSERT_EQ(server.upload(report_of("RK3C", {"001 1202 RK3A 000001 000001"}))->status, 200);
  auto third = judge_now();
  ASSERT_EQ(third->status, 200);
  auto stale = publish_form(second->body);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 409) << stale->body;
  EXPECT_NE(stale->body.find("judged again"), std::string::npos) << stale->body;
  EXPECT_NE(stale->body.find("href=\"/judge/draft/results.html\""), std::string::npos) << stale->body;
  EXPECT_EQ(server.client().Get("/results/results.txt")->body, published);
  EXPECT_EQ(publish(third->body), 200);
  EXPECT_NE(server.client().Get("/results/results.txt")->body.find("RK3C"), std::string::npos);
  // The form the refusal offered named the set it showed, which is now published: nothing more to do, and
  // the way back is the judges' page.
  auto nothing = publish_form(stale->body);
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->status, 409);
  EXPECT_NE(nothing->body.find("Nothing to publish"), std::string::npos) << nothing->body;
  EXPECT_NE(nothing->body.find("<a href=\"/judge/\">"), std::string::npos) << nothing->body;
  EXPECT_EQ(nothing->body.find("upload form"), std::string::npos) << nothing->body;
}

TEST_F(ServeTeams, TheJudgeSectionOfTheDataDirectorysIniSetsTheJudgesOptions) {
  fs::create_directories(data());
  report_test::write_file(data() + "/logbook-report.ini",
                          "[judge]\npoints-per-qso = 3\ntitle = Field Day from the file\n");
  Server server(data(), args());
  ASSERT_TRUE(server.running()) << server.err();
  ASSERT_EQ(server.upload(report_of("RK3A", {"001 1200 RK3B 000001 000001"}))->status, 200);
  ASSERT_EQ(server.upload(report_of("RK3B", {"001 1200 RK3A 000001 000001"}))->status, 200);
  auto run =
      server.client().Post("/judge/run", judge(), httplib::Params{{"token", judges_page(server).second}});
  ASSERT_EQ(run->status, 200) << run->body;
  std::string text = read_file(data() + "/draft/results.txt");
  EXPECT_NE(text.find("Field Day from the file"), std::string::npos) << text;
  EXPECT_NE(text.find("3 points per credited contact"), std::string::npos) << text;
  EXPECT_EQ(text.find(dir.path().string()), std::string::npos) << "no path of the server";
  // A key that reaches outside is refused with its name, and nothing is judged.
  report_test::write_file(data() + "/logbook-report.ini", "[judge]\nout = /tmp/elsewhere\n");
  auto refused =
      server.client().Post("/judge/run", judge(), httplib::Params{{"token", judges_page(server).second}});
  EXPECT_EQ(refused->status, 500);
  EXPECT_NE(refused->body.find("[judge] out"), std::string::npos) << refused->body;
}

}  // namespace
