// Reading one report file: each way a file cannot be decoded gets its own fault and a reason for the one
// line that names the file.
#include "report/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "tests/report/report_builder.h"

namespace {

namespace fs = std::filesystem;

class ReportFileTest : public ::testing::Test {
 protected:
  std::string put(const std::string& name, const std::string& bytes) { return tmp_.put(name, bytes); }
  report_test::TempDir tmp_;
  const fs::path& dir_ = tmp_.path();
};

TEST_F(ReportFileTest, EachFaultHasItsReason) {
  logfile::Report r = report_test::team({"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001002"});
  std::string good = report_test::file_bytes(r);
  std::string records_only = good.substr(0, logfile::kRecordsSize);
  std::string one_entry = good.substr(0, good.find('\n', logfile::kRecordsSize) + 1);
  logfile::Key other = logfile::key_of("QwErTyUi");
  fs::create_directory(dir_ / "sub.log");
  struct Case {
    std::string path;
    report::ReadFault fault;
    std::string reason;
  } cases[] = {
      {put("RK3A.log", good), report::ReadFault::none, ""},
      {(dir_ / "NONE.log").string(), report::ReadFault::missing, "No such file or directory"},
      {(dir_ / "sub.log").string(), report::ReadFault::unreadable, "Is a directory"},
      {put("empty.log", ""), report::ReadFault::not_a_report, "not a report file (empty)"},
      {put("README.md", "# logbook\n\nA full-screen, keyboard-only contest logger.\n"),
       report::ReadFault::not_a_report,
       "not a report file (no member records and entry strings where logbook writes them)"},
      {put("long.txt", std::string(2000, 'x') + "\n001 1200 RK3B 000001 000001\n"),
       report::ReadFault::not_a_report,
       "not a report file (no member records and entry strings where logbook writes them)"},
      {put("log.csv", report_test::read_file(LOGBOOK_SOURCE_DIR "/tests/report/fixtures/rk3a.csv") +
                          std::string(600, ',') + "\r\n1,2\r\n3,4\r\n5,6\r\n"),
       report::ReadFault::not_a_report,
       "not a report file (no member records and entry strings where logbook writes them)"},
      {put("half.log", good.substr(0, 300)), report::ReadFault::cut_in_records,
       "ends inside the member records (300 of 498 bytes)"},
      {put("records.log", records_only), report::ReadFault::cut_in_entries,
       "ends inside the entry strings (before the call sign)"},
      {put("entry.log", one_entry), report::ReadFault::cut_in_entries,
       "ends inside the entry strings (before the claimed points)"},
      {put("other.log", report_test::file_bytes(r, other)), report::ReadFault::other_key,
       "written with another key"},
      {put("huge.log", good + std::string(1 << 20, 'x')), report::ReadFault::unreadable,
       "larger than 1 MiB, so no report file"},
  };
  for (const Case& c : cases) {
    report::ReportFile f = report::read_report(c.path, report_test::builtin_key());
    EXPECT_EQ(f.fault, c.fault) << c.path;
    EXPECT_EQ(f.reason, c.reason) << c.path;
    EXPECT_EQ(f.path, c.path);
    if (c.fault != report::ReadFault::none) {
      EXPECT_EQ(report::fault_line(f), "logbook-report: " + c.path + ": " + c.reason);
    }
  }
  report::ReportFile f = report::read_report(dir_ / "RK3A.log", report_test::builtin_key());
  ASSERT_EQ(f.decoded.report.lines.size(), 2u);
  EXPECT_EQ(f.decoded.report.lines[1].view(), "002 1203 RK3C 002001 001002");
}

// Whatever its size up to the limit, a file reads whole: what it holds is what its bytes decode to.
TEST_F(ReportFileTest, FilesOfEverySizeUpToTheLimitReadWhole) {
  const std::string head = report_test::file_bytes(report_test::team({"001 1200 RK3B 000001 000001"}));
  for (std::size_t size : {head.size(), std::size_t{16383}, std::size_t{16384}, std::size_t{16385},
                           std::size_t{100000}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    std::string bytes = head;
    // Plain lines (a digit first), which tell nothing of the key; the last one without its CR LF.
    while (bytes.size() + 200 < size) bytes += "9" + std::string(150, 'y') + "\r\n";
    if (bytes.size() < size) bytes += "9" + std::string(size - bytes.size() - 1, 'z');
    report::ReportFile f = report::read_report(put("RK3A.log", bytes), report_test::builtin_key());
    ASSERT_EQ(f.fault, report::ReadFault::none) << f.reason;
    const logfile::Decoded d = logfile::decode(bytes, report_test::builtin_key());
    ASSERT_EQ(f.decoded.report.lines.size(), d.report.lines.size());
    for (std::size_t i = 0; i < d.report.lines.size(); ++i) {
      EXPECT_EQ(f.decoded.report.lines[i].view(), d.report.lines[i].view()) << i;
      EXPECT_EQ(f.decoded.report.lines[i].stored_length, d.report.lines[i].stored_length) << i;
    }
  }
}

TEST_F(ReportFileTest, AFileEndingAfterThePositionIsAnEmptyLog) {
  logfile::Report r = report_test::team({}, 1);
  report::ReportFile f =
      report::read_report(put("RK3A.log", report_test::file_bytes(r)), report_test::builtin_key());
  EXPECT_EQ(f.fault, report::ReadFault::none);
  EXPECT_TRUE(f.decoded.report.lines.empty());
}

// A pipe, a device or a socket is no report file, and a pipe that nobody writes to would keep the reader
// waiting for ever: each is refused at once without reading. (The test holds the pipe's other end open
// while it waits, and lets go of it afterwards, so that a reader that does wait is not left hanging.)
TEST_F(ReportFileTest, APipeOrADeviceIsRefusedWithoutWaitingForData) {
  const std::string fifo = (dir_ / "RK3P.log").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int holder = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  auto reading =
      std::async(std::launch::async, [&] { return report::read_report(fifo, report_test::builtin_key()); });
  reading.wait_for(std::chrono::seconds(10));
  ::close(holder);
  report::ReportFile f = reading.get();
  EXPECT_EQ(f.fault, report::ReadFault::unreadable);
  EXPECT_EQ(report::fault_line(f), "logbook-report: " + fifo + ": not a regular file");

  f = report::read_report("/dev/null", report_test::builtin_key());
  EXPECT_EQ(f.fault, report::ReadFault::unreadable);
  EXPECT_EQ(f.reason, "not a regular file");
}

}  // namespace
