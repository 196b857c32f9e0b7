// The log robot's pieces in process: the deadline and address options, the rate limit, the hash, and
// what an upload becomes.
#include <gtest/gtest.h>

#include "report/serve/cmd_serve.h"
#include "report/serve/rate_limit.h"
#include "report/serve/sha256.h"
#include "report/serve/upload.h"
#include "tests/serve/serve_reports.h"

namespace {

using namespace report::serve;

TEST(ServeOptions, Deadlines) {
  EXPECT_EQ(parse_deadline("1970-01-01T00:00Z"), std::time_t{0});
  EXPECT_EQ(parse_deadline("2026-12-25T18:30Z"), std::time_t{1798223400});
  EXPECT_EQ(parse_deadline("2024-02-29T23:59Z"), std::time_t{1709251140});
  for (const char* bad : {"", "2026-12-25", "2026-12-25T18:30", "2026-12-25T18:30:00Z", "2026-13-01T00:00Z",
                          "2026-02-29T00:00Z", "2026-04-31T00:00Z", "2026-12-25T24:00Z", "2026-12-25T18:60Z",
                          "2026-12-25 18:30Z", "+026-12-25T18:30Z", "2026-1-25T18:300Z"})
    EXPECT_FALSE(parse_deadline(bad)) << bad;
}

TEST(ServeOptions, ListenAddresses) {
  auto l = parse_listen("127.0.0.1:8080");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->host, "127.0.0.1");
  EXPECT_EQ(l->port, 8080);
  l = parse_listen("[::1]:0");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->host, "::1");
  EXPECT_EQ(l->port, 0);
  for (const char* bad : {"", "8080", ":8080", "host:", "host:65536", "host:-1", "::1:80", "[]:80", "h:8o"})
    EXPECT_FALSE(parse_listen(bad)) << bad;
}

TEST(ServeRateLimit, TenAMinuteFromEachAddress) {
  RateLimit limit(10);
  auto t0 = RateLimit::Clock::now();
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(limit.admit("10.0.0.1", t0 + std::chrono::seconds(i)));
  EXPECT_FALSE(limit.admit("10.0.0.1", t0 + std::chrono::seconds(30)));
  EXPECT_TRUE(limit.admit("10.0.0.2", t0 + std::chrono::seconds(30))) << "another address has its own share";
  // At 61 s the uploads of 0 s and 1 s are a minute old: two more are taken.
  EXPECT_TRUE(limit.admit("10.0.0.1", t0 + std::chrono::seconds(61)));
  EXPECT_TRUE(limit.admit("10.0.0.1", t0 + std::chrono::seconds(61)));
  EXPECT_FALSE(limit.admit("10.0.0.1", t0 + std::chrono::seconds(61)));
  RateLimit none(0);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(none.admit("10.0.0.1", t0));
}

TEST(ServeHash, Sha256) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ServeUpload, WhatAnUploadBecomes) {
  logfile::Key key = report_test::builtin_key(), other = logfile::key_of("QwErTyUi");
  std::string good = serve_test::clean_report("rk3a");
  UploadVerdict v = judge_upload(good, key, {}, {});
  EXPECT_TRUE(v.accepted);
  EXPECT_EQ(v.team, "RK3A") << "the call sign names the team in upper case";
  EXPECT_EQ(v.findings, "RK3A.log: 0 errors, 0 warnings; 4 lines, 4 contacts\n");
  v = judge_upload(good, other, {}, {});
  EXPECT_FALSE(v.accepted);
  EXPECT_EQ(v.reason, report::serve::refusal::other_key());
  // A team's own key: its file is read with it, and only its file.
  std::map<std::string, logfile::Key> own = {{"RK3B.log", other}};
  std::string rk3b = serve_test::report_of("RK3B", {"001 1200 RK3A 000001 000001"}, other);
  v = judge_upload(rk3b, key, own, {});
  EXPECT_TRUE(v.accepted) << v.reason;
  EXPECT_EQ(v.team, "RK3B");
  EXPECT_TRUE(judge_upload(good, key, own, {}).accepted) << "the others with the contest's key";
  v = judge_upload(serve_test::report_of("RK3A", {"001 1200 RK3B 000001 000001"}, other), key, own, {});
  EXPECT_FALSE(v.accepted) << "RK3A's file in RK3B's key";
  EXPECT_NE(v.reason.find("This report of RK3A was not written with the contest's key. Save it again"),
            std::string::npos)
      << v.reason;
  v = judge_upload(serve_test::report_of("RK3B", {"001 1200 RK3A 000001 000001"}), key, own, {});
  EXPECT_FALSE(v.accepted) << "RK3B's file in the contest's key";
  EXPECT_NE(v.reason.find("not written with the key the judges gave RK3B"), std::string::npos) << v.reason;
  for (const char* call : {"../", "R/3A", "R 3A", "    "}) {
    v = judge_upload(serve_test::clean_report(call), key, {}, {});
    EXPECT_FALSE(v.accepted) << call;
    EXPECT_NE(v.reason.find("no team call sign"), std::string::npos) << call;
  }
}

}  // namespace
