// What the log robot's data directory promises through the real binary: a receipt only for a row that
// current/ follows, a database deleted or replaced under it noticed before it gives a receipt it cannot
// keep, a directory it cannot write refused at the start, and a data directory that is a symbolic link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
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

std::string blob_of(const std::string& data, const std::string& bytes) {
  return data + "/files/" + report::serve::sha256_hex(bytes) + ".log";
}

// current/TEAM.log is a second name of the stored file, replaced by rename: the files it named before keep
// their bytes, and a current/ file whose mode the operator set keeps it (a copy then, not the link).
TEST_F(ServeStore, CurrentNamesTheStoredFileAndNoWriteThroughItReachesFiles) {
  Server server(data());
  ASSERT_TRUE(server.running()) << server.err();
  const std::string first = clean_report("RK3A");
  const std::string second = report_of("RK3A", {"001 1200 RK3B 000001 000001"});
  const std::string third = report_of("RK3A", {"001 1200 RK3C 000001 000001"});
  const std::string current = data() + "/current/RK3A.log";
  ASSERT_EQ(server.upload(first)->status, 200);
  EXPECT_TRUE(fs::equivalent(current, blob_of(data(), first)));
  ASSERT_EQ(server.upload(second)->status, 200);
  EXPECT_TRUE(fs::equivalent(current, blob_of(data(), second)));
  EXPECT_EQ(read_file(blob_of(data(), first)), first) << "the file current/ named before is as it was";
  const fs::perms stored = fs::status(blob_of(data(), second)).permissions();
  fs::permissions(current, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(server.upload(third)->status, 200);
  EXPECT_EQ(read_file(current), third);
  EXPECT_EQ(fs::status(current).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::status(blob_of(data(), third)).permissions(), stored) << "a new file in files/ as ever";
  EXPECT_EQ(read_file(blob_of(data(), second)), second);
}

// At the start current/ is put right from the rows whatever stands there, and a kill's leftover link in
// current/ goes, while a file of a like name that is no second name of a stored file stays.
TEST_F(ServeStore, AtTheStartCurrentIsPutRightAndOnlyTheRobotsLeftoverLinksGo) {
  const std::string older = clean_report("RK3A"), a = report_of("RK3A", {"001 1200 RK3B 000001 000001"});
  const std::string b = clean_report("RK3B"), c = clean_report("RK3C");
  {
    Server server(data());
    ASSERT_TRUE(server.running()) << server.err();
    for (const std::string* bytes : {&older, &a, &b, &c}) ASSERT_EQ(server.upload(*bytes)->status, 200);
  }
  const std::string cur = data() + "/current/";
  // RK3A: a link to its older file; RK3B: a foreign file; RK3C: its stored file changed in place, same size.
  fs::remove(cur + "RK3A.log");
  fs::create_hard_link(blob_of(data(), older), cur + "RK3A.log");
  fs::remove(cur + "RK3B.log");
  report_test::write_file(cur + "RK3B.log", "not a report");
  std::string changed = c;
  changed[changed.size() / 2] ^= 1;
  {
    std::FILE* f = std::fopen(blob_of(data(), c).c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fwrite(changed.data(), 1, changed.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(read_file(cur + "RK3C.log"), changed);
  const std::string leftover = cur + ".logbook-report-999999-Ab3xYz";
  fs::create_hard_link(blob_of(data(), older), leftover);
  const std::string users = cur + ".logbook-report-999999-Zz9zZz";
  report_test::write_file((dir.path() / "elsewhere").string(), "the user's");
  fs::create_hard_link(dir.path() / "elsewhere", users);

  Server again(data());
  ASSERT_TRUE(again.running()) << again.err();
  EXPECT_EQ(read_file(cur + "RK3A.log"), a);
  EXPECT_TRUE(fs::equivalent(cur + "RK3A.log", blob_of(data(), a)));
  EXPECT_EQ(read_file(cur + "RK3B.log"), b);
  EXPECT_EQ(read_file(cur + "RK3C.log"), c) << "from its row, not from the changed file";
  EXPECT_EQ(read_file(blob_of(data(), c)), c) << "the stored file, changed through its second name, too";
  EXPECT_EQ(read_file(blob_of(data(), older)), older);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(read_file(users), "the user's");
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
