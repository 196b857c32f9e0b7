// The log robot under load and faults: many teams uploading at once, and the server killed in the middle
// of a run of uploads and started again on the same directory.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>

#include "tests/serve/serve_harness.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::TempDir;
using serve_test::report_of;
using serve_test::rows;
using serve_test::Server;

// Team number n's report, version v: a call sign of its own, lines that differ from version to version.
std::string call_of(int n) {
  char call[8];
  std::snprintf(call, sizeof call, "T%03d", n % 1000);
  return call;
}

std::string team_report(int n, int v) {
  std::string call = call_of(n);
  char second[40];
  std::snprintf(second, sizeof second, "002 1203 RK3C %06d 001002", (v * 1000 + 1) % 1000000);
  return report_of(call, {"001 1200 RK3B 000001 000001", second});
}

struct Receipt {
  long long id = 0;
  std::string team, sha, bytes;
};

TEST(ServeLoad, TwoHundredUploadsFromTwentyClientsAreAllReceiptedAndStored) {
  TempDir dir;
  std::string data = (dir.path() / "data").string();
  Server server(data, {"--uploads-per-minute", "0"});
  ASSERT_TRUE(server.running()) << server.err();
  constexpr int kClients = 20, kEach = 10;
  std::vector<std::vector<Receipt>> got(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      for (int i = 0; i < kEach; ++i) {
        int team = c * kEach + i;
        std::string bytes = team_report(team, 0);
        auto res = server.upload(bytes);
        if (!res || res->status != 200) {
          ADD_FAILURE() << "upload " << team << ": "
                        << (res ? std::to_string(res->status) : httplib::to_string(res.error()));
          continue;
        }
        got[c].push_back({std::stoll(serve_test::between(res->body, "<td id=\"submission\">", "<")),
                          call_of(team), report::serve::sha256_hex(bytes), bytes});
      }
    });
  for (std::thread& t : clients) t.join();
  std::map<long long, serve_test::Row> stored;
  for (const serve_test::Row& r : rows(data)) stored[r.id] = r;
  std::size_t receipts = 0;
  for (const auto& list : got)
    for (const Receipt& r : list) {
      ++receipts;
      ASSERT_TRUE(stored.count(r.id)) << r.id;
      EXPECT_EQ(stored[r.id].team, r.team);
      EXPECT_EQ(stored[r.id].sha256, r.sha);
      EXPECT_EQ(read_file(data + "/current/" + r.team + ".log"), r.bytes);
    }
  EXPECT_EQ(receipts, std::size_t{kClients * kEach});
  EXPECT_EQ(stored.size(), std::size_t{kClients * kEach});
  EXPECT_EQ(server.stop(), 0);
}

TEST(ServeLoad, AKilledServerKeepsEveryReceiptedUploadAndNoHalfWrittenFile) {
  TempDir dir;
  std::string data = (dir.path() / "data").string();
  std::vector<Receipt> receipts;
  std::mutex mutex;
  {
    Server server(data, {"--uploads-per-minute", "0"});
    ASSERT_TRUE(server.running()) << server.err();
    std::atomic<bool> go{true};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
      clients.emplace_back([&, c] {
        for (int v = 0; go; ++v) {
          int team = c * 5 + v % 5;  // five teams a client, each sent again and again
          std::string bytes = team_report(team, v);
          auto res = server.upload(bytes);
          if (!res || res->status != 200) continue;
          std::lock_guard<std::mutex> lock(mutex);
          receipts.push_back({std::stoll(serve_test::between(res->body, "<td id=\"submission\">", "<")),
                              call_of(team), report::serve::sha256_hex(bytes), bytes});
        }
      });
    // Kill it once some uploads have their receipts, while the others go on.
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (receipts.size() >= 30) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server.stop(SIGKILL);
    go = false;
    for (std::thread& t : clients) t.join();
  }
  ASSERT_GE(receipts.size(), 30u);
  Server again(data, {"--uploads-per-minute", "0"});
  ASSERT_TRUE(again.running()) << again.err();
  std::map<long long, serve_test::Row> stored;
  std::map<std::string, serve_test::Row> latest;
  for (const serve_test::Row& r : rows(data)) {
    stored[r.id] = r;
    latest[r.team] = r;
  }
  for (const Receipt& r : receipts) {
    ASSERT_TRUE(stored.count(r.id)) << "receipted upload " << r.id << " is lost";
    EXPECT_EQ(stored[r.id].sha256, r.sha);
    EXPECT_EQ(read_file(data + "/files/" + r.sha + ".log"), r.bytes);
  }
  // Every stored file is whole: its name is its content's hash; no temporary file is left.
  for (const auto& e : fs::directory_iterator(data + "/files")) {
    std::string name = e.path().filename().string();
    EXPECT_EQ(name, report::serve::sha256_hex(read_file(e.path())) + ".log");
  }
  // current/ holds each team's latest row, put right at the start if the kill came before its rename.
  for (const auto& [team, row] : latest)
    EXPECT_EQ(report::serve::sha256_hex(read_file(data + "/current/" + team + ".log")), row.sha256) << team;
  std::size_t current = 0;
  for (const auto& e : fs::directory_iterator(data + "/current")) {
    ++current;
    EXPECT_TRUE(latest.count(e.path().stem().string())) << e.path();
  }
  EXPECT_EQ(current, latest.size());
  // And it goes on.
  auto res = again.upload(team_report(99, 0));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(std::stoll(serve_test::between(res->body, "<td id=\"submission\">", "<")),
            stored.rbegin()->first + 1);
}

}  // namespace
