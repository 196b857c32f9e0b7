// What the log robot's data directory promises through the real binary: a receipt only for a row that
// current/ follows, a database deleted or replaced under it noticed before it gives a receipt it cannot
// keep, a directory it cannot write refused at the start, and a data directory that is a symbolic link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/serve/serve_harness.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::TempDir;
using serve_test::clean_report;
using serve_test::report_of;
using serve_test::rows;
using serve_test::Server;

class ServeStore : public ::testing::Test {
 protected:
  std::string data() const { return (dir.path() / "data").string(); }
  TempDir dir;
};

TEST_F(ServeStore, WhenCurrentCannotBeReplacedTheRowIsRolledBackAndThereIsNoReceipt) {
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  std::string first = clean_report("RK3A");
  ASSERT_EQ(server.upload(first)->status, 200);
  // A directory where current/RK3A.log was: no file can be renamed over it.
  fs::remove(data() + "/current/RK3A.log");
  fs::create_directories(data() + "/current/RK3A.log/in-the-way");
  auto res = server.upload(report_of("RK3A", {"001 1200 RK3B 000001 000001"}));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(res->body.find("id=\"submission\""), std::string::npos) << "no receipt";
  std::vector<serve_test::Row> r = rows(data());
  ASSERT_EQ(r.size(), 1u) << "the row of the upload current/ could not take is not kept";
  EXPECT_EQ(r[0].sha256, report::serve::sha256_hex(first));
  server.stop();  // its standard error read to the end
  EXPECT_NE(server.err().find("current/RK3A.log"), std::string::npos) << server.err();
}

TEST_F(ServeStore, UploadsCommittedTogetherKeepTheirOwnOutcomes) {
  // Many uploads at once share commits; the one team whose current/ cannot be replaced loses its row
  // alone, and every other upload keeps its row and its receipt.
  Server server(data(), {"--uploads-per-minute", "0"});
  ASSERT_TRUE(server.running()) << server.err();
  fs::create_directories(data() + "/current/RK9Z.log/in-the-way");
  std::atomic<int> receipts{0}, refused{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 16; ++c)
    clients.emplace_back([&, c] {
      for (int i = 0; i < 5; ++i) {
        char call[8];
        std::snprintf(call, sizeof call, "R%d%c", c % 10, 'A' + (c / 10) * 5 + i);
        auto res = server.upload(clean_report(c == 0 && i == 2 ? "RK9Z" : call));
        if (res && res->status == 200) ++receipts;
        if (res && res->status == 500) ++refused;
      }
    });
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(receipts, 79);
  std::vector<serve_test::Row> r = rows(data());
  EXPECT_EQ(r.size(), 79u);
  for (const serve_test::Row& row : r) {
    EXPECT_NE(row.team, "RK9Z");
    EXPECT_EQ(read_file(data() + "/current/" + row.team + ".log").size(), static_cast<std::size_t>(row.size))
        << row.team;
  }
}

TEST_F(ServeStore, ADatabaseOrLogDeletedOrReplacedStopsTheUploadsAndTheReceiptedRowsSurviveAKill) {
  struct Case {
    const char* what;
    const char* file;
    bool replace;
  } cases[] = {
      {"the log deleted", "submissions.sqlite-wal", false},
      {"the log replaced", "submissions.sqlite-wal", true},
      {"the database replaced", "submissions.sqlite", true},
  };
  for (const Case& c : cases) {
    TempDir here;
    std::string d = (here.path() / "data").string();
    Server server(d, {"--uploads-per-minute", "0"});
    ASSERT_TRUE(server.running()) << server.err();
    for (const char* call : {"RK3A", "RK3B", "RK3C"})
      ASSERT_EQ(server.upload(clean_report(call))->status, 200);
    std::string path = d + "/" + c.file;
    if (c.replace) {
      fs::copy_file(path, path + ".copy");
      fs::rename(path + ".copy", path);
    } else {
      fs::remove(path);
    }
    for (int i = 0; i < 2; ++i) {
      auto res = server.upload(clean_report("RK3D"));
      ASSERT_TRUE(res) << c.what;
      EXPECT_EQ(res->status, 503) << c.what;
      EXPECT_EQ(res->body.find("id=\"submission\""), std::string::npos) << c.what;
    }
    EXPECT_EQ(server.client().Get("/")->status, 200) << "the pages go on";
    server.stop(SIGKILL);
    EXPECT_NE(server.err().find(std::string(c.file) + " was " + (c.replace ? "replaced" : "deleted")),
              std::string::npos)
        << c.what << ": " << server.err();
    std::vector<serve_test::Row> r = rows(d);
    if (std::string(c.file) != "submissions.sqlite") {
      EXPECT_EQ(r.size(), 3u) << c.what << ": the receipted rows are in the database file";
    }
    for (const serve_test::Row& row : r) EXPECT_NE(row.team, "RK3D") << c.what;
  }
}

// SIGTERM while teams upload without pause: bodies still come in while the robot gives the answers it has
// begun their time; it ends within 2 s all the same, and every row has its receipt.
TEST_F(ServeStore, SigtermDuringBusyUploadsEndsTheRobotAtOnceAndEveryRowHasItsReceipt) {
  using Clock = std::chrono::steady_clock;
  Server server(data(), {"--uploads-per-minute", "0"});
  ASSERT_TRUE(server.running()) << server.err();
  std::string request = serve_test::upload_request(clean_report("RK3A"));
  std::atomic<bool> stop{false};
  std::atomic<int> receipts{0};
  std::vector<std::thread> teams;
  for (int t = 0; t < 12; ++t)
    teams.emplace_back([&, from = "127.0.0." + std::to_string(20 + t)] {
      while (!stop) {
        int fd = serve_test::connect_from(from.c_str(), server.port());
        if (fd < 0) break;
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string answer = serve_test::read_all(fd, std::chrono::seconds(5));
        ::close(fd);
        if (answer.rfind("HTTP/1.1 200", 0) == 0 && answer.find("id=\"submission\"") != std::string::npos)
          ++receipts;
      }
    });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Clock::time_point term = Clock::now();
  int status = server.stop(SIGTERM);
  Clock::duration took = Clock::now() - term;
  stop = true;
  for (std::thread& t : teams) t.join();
  EXPECT_EQ(status, 0);
  EXPECT_LT(took, std::chrono::seconds(serve_test::under_address_sanitizer ? 5 : 2))
      << std::chrono::duration<double>(took).count() << " s";
  EXPECT_GT(receipts.load(), 0);
  EXPECT_EQ(rows(data()).size(), static_cast<std::size_t>(receipts.load()));
}

TEST_F(ServeStore, ADataDirectoryItCannotWriteIsRefusedAtTheStart) {
  // Root writes anywhere: the robot runs as nobody, through setpriv, on a directory nobody owns.
  std::vector<std::string> as_nobody;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run the robot as nobody";
    as_nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  struct Case {
    const char* shut;  // made read-only
    const char* named;
  } cases[] = {
      {"submissions.sqlite", "submissions.sqlite: cannot be written"},
      {"files", "files: cannot be written"},
      {"current", "current: cannot be written"},
  };
  for (const Case& c : cases) {
    TempDir here;
    ::chmod(here.path().c_str(), 0755);
    std::string d = (here.path() / "data").string();
    {
      Server made(d);  // makes the directory, the database and its schema
      ASSERT_TRUE(made.running()) << made.err();
    }
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(d.c_str(), 65534, 65534), 0);
      for (const auto& e : fs::recursive_directory_iterator(d))
        ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
    }
    std::string shut = d + "/" + c.shut;
    ASSERT_EQ(::chmod(shut.c_str(), fs::is_directory(shut) ? 0555 : 0444), 0);
    Server server(d, {}, as_nobody);
    EXPECT_FALSE(server.running()) << c.shut << ": " << server.err();
    EXPECT_EQ(server.stop(), 2) << c.shut;
    EXPECT_NE(server.err().find(c.named), std::string::npos) << server.err();
    EXPECT_EQ(server.err().find("listening"), std::string::npos);
  }
}

// A report of 300 lines whose relay chain breaks on every line: a row of some 40 KB of findings, so that
// each upload fills a dozen pages of the write-ahead log.
std::string report_of_many_findings(int n) {
  logfile::Report r = report_test::team({});
  char call[8];
  std::snprintf(call, sizeof call, "B%03d", n % 1000);
  r.call = std::string(con::cp866("Позывной      - ")) + call + " ";
  for (int i = 1; i <= 300; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "%03d %02d%02d RK%02d %06d %03d%03d", i, 12 + i / 60, i % 60, i % 100,
                  (i * 7 % 1000) * 1000 + i, (i * 3 + n) % 1000, i);
    r.lines.push_back(report_test::line(line));
  }
  return report_test::file_bytes(r);
}

// The write-ahead log is copied into the database file beside the uploads: it stays within its bound
// however many uploads come without pause, and soon after they pause the database file by itself holds
// every receipted row.
TEST_F(ServeStore, TheLogStaysBoundedAndIsCopiedIntoTheDatabaseFileOnceUploadsPause) {
  Server server(data(), {"--uploads-per-minute", "0", "--connections-per-address", "100"});
  ASSERT_TRUE(server.running()) << server.err();
  std::vector<std::string> files;
  for (int i = 0; i < 640; ++i) files.push_back(report_of_many_findings(i));
  std::atomic<int> receipts{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c)
    clients.emplace_back([&, c] {
      for (std::size_t i = static_cast<std::size_t>(c); i < files.size(); i += 8) {
        auto res = server.upload(files[i]);
        if (res && res->status == 200) ++receipts;
      }
    });
  for (std::thread& t : clients) t.join();
  ASSERT_EQ(receipts, 640);
  // Without copies the log would hold every page written: over 8,000 of 4 KiB.
  std::uintmax_t log = fs::file_size(data() + "/submissions.sqlite-wal");
  EXPECT_LT(log, 6000u * 4120u) << "the log grew to " << log << " bytes";
  TempDir copy;
  std::size_t in_file = 0;
  for (int tries = 0; tries < 100 && in_file != 640; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fs::copy_file(data() + "/submissions.sqlite", copy.path() / "submissions.sqlite",
                  fs::copy_options::overwrite_existing);
    in_file = rows(copy.path().string()).size();
  }
  EXPECT_EQ(in_file, 640u) << "rows in the database file alone";
}

TEST_F(ServeStore, AFileLostFromFilesIsPutRightFromItsRowAtTheStart) {
  std::string bytes = clean_report("RK3A");
  std::string blob = data() + "/files/" + report::serve::sha256_hex(bytes) + ".log";
  {
    Server server(data());
    ASSERT_TRUE(server.running()) << server.err();
    ASSERT_EQ(server.upload(bytes)->status, 200);
  }
  // As a power cut could leave it: the file (written unflushed; the row's commit is the flush) gone.
  fs::remove(blob);
  fs::remove(data() + "/current/RK3A.log");
  Server again(data());
  ASSERT_TRUE(again.running()) << again.err();
  EXPECT_EQ(read_file(blob), bytes);
  EXPECT_EQ(read_file(data() + "/current/RK3A.log"), bytes);
}

TEST_F(ServeStore, TheDataDirectoryMayBeASymbolicLinkToADirectory) {
  fs::create_directories(dir.path() / "real");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  Server server((dir.path() / "link").string());
  ASSERT_TRUE(server.running()) << server.err();
  std::string bytes = clean_report("RK3A");
  EXPECT_EQ(server.upload(bytes)->status, 200);
  EXPECT_EQ(read_file(dir.path() / "real/current/RK3A.log"), bytes);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
}

}  // namespace
