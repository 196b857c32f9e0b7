// The real logbook-report binary writing `export -o OUT` to what OUT is: "-" is standard output; a file is
// replaced with its mode (and, as root, its owner) kept; a symlink's target is replaced and the link kept;
// a FIFO or a device is written to and stays what it is; in a directory that takes no new file a writable
// OUT is rewritten in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;
using report_test::read_file;
using report_test::run_report;
using report_test::RunOptions;

constexpr uid_t kNobody = 65534;

class ExportOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    in_dir_.cwd = dir_;
    tmp_.put("RK3A.log", report_test::file_bytes(report_test::team(
                             {"001 1130 RK3B 000001 000001", "002 1200 RK3C 002001 001002"})));
    expected_ = run_report({"export", "--format", "csv", "RK3A.log"}, in_dir_).out;
    ASSERT_FALSE(expected_.empty());
  }
  report_test::Run export_to(const std::string& out) {
    return run_report({"export", "--format", "csv", "-o", out, "RK3A.log"}, in_dir_);
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  static struct stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
  }
  std::vector<std::string> entries(const std::string& sub = "") const { return tmp_.entries(sub); }
  report_test::TempDir tmp_;
  const fs::path& dir_ = tmp_.path();
  RunOptions in_dir_;
  std::string expected_;
};

// /dev/stdout, /dev/stderr and /dev/fd/N are the descriptors they name, as "-" is: what the shell opened
// there is written to, never replaced through the link (">>" appends, a pipe takes the bytes).
TEST_F(ExportOutput, DevStdoutStderrAndFdNAreWrittenThroughTheDescriptorTheyName) {
  report_test::Run r = export_to("/dev/stdout");  // standard output is the test's pipe
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected_);
  r = export_to("/dev/stderr");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind(expected_, 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");

  tmp_.put("all.csv", "earlier\n");
  const ino_t inode = stat_of(at("all.csv")).st_ino;
  // However the descriptor is spelled or reached: a link to /dev/stdout is no file to replace either.
  ASSERT_EQ(::symlink("/dev/stdout", at("to-stdout").c_str()), 0);
  const char* redirects[] = {"-o /dev/stdout >> all.csv",
                             "-o /dev/fd/3 3>> all.csv",
                             "-o /proc/self/fd/1 >> all.csv",
                             "-o /dev//stdout >> all.csv",
                             "-o /proc/thread-self/fd/1 >> all.csv",
                             "-o to-stdout >> all.csv"};
  for (const char* redirect : redirects) {
    SCOPED_TRACE(redirect);
    r = report_test::run_program(
        "/bin/sh",
        {"-c", std::string("exec \"$0\" export --format csv ") + redirect + " RK3A.log",
         LOGBOOK_REPORT_BINARY},
        in_dir_);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  std::string appended = "earlier\n";
  for (std::size_t i = 0; i < std::size(redirects); ++i) appended += expected_;
  EXPECT_EQ(read_file(at("all.csv")), appended);
  EXPECT_EQ(stat_of(at("all.csv")).st_ino, inode) << "appended to, not replaced";
  EXPECT_EQ(entries(), (std::vector<std::string>{"RK3A.log", "all.csv", "to-stdout"}));

  r = report_test::run_program(
      "/bin/sh", {"-c", "exec \"$0\" export --format csv -o /dev/fd/9 RK3A.log 9>&-", LOGBOOK_REPORT_BINARY},
      in_dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "logbook-report: /dev/fd/9: Bad file descriptor; nothing written\n");
}

TEST_F(ExportOutput, DashIsStandardOutput) {
  report_test::Run r = export_to("-");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected_);
  EXPECT_EQ(entries(), std::vector<std::string>{"RK3A.log"}) << "no file named -";
}

TEST_F(ExportOutput, AReplacedOutputKeepsItsModeAndAsRootItsOwner) {
  tmp_.put("private.csv", "old");
  ASSERT_EQ(::chmod(at("private.csv").c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(at("private.csv").c_str(), kNobody, kNobody), 0);
  }
  report_test::Run r = export_to("private.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(at("private.csv")), expected_);
  struct stat st = stat_of(at("private.csv"));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"RK3A.log", "private.csv"}));
}

TEST_F(ExportOutput, ASymlinksTargetIsReplacedAndTheLinkStaysALink) {
  ASSERT_EQ(::mkdir(at("files").c_str(), 0755), 0);
  tmp_.put("files/out.csv", "old");
  ASSERT_EQ(::chmod(at("files/out.csv").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("files/out.csv", at("out").c_str()), 0);
  report_test::Run r = export_to("out");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(S_ISLNK(stat_of(at("out")).st_mode));
  EXPECT_EQ(read_file(at("files/out.csv")), expected_);
  EXPECT_EQ(stat_of(at("files/out.csv")).st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"RK3A.log", "files", "out"}));
  EXPECT_EQ(entries("files"), std::vector<std::string>{"out.csv"});
}

TEST_F(ExportOutput, AFifoIsWrittenToAndStaysAFifo) {
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    int fd = ::open(at("pipe").c_str(), O_RDONLY);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  });
  report_test::Run r = export_to("pipe");
  reader.join();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got, expected_);
  EXPECT_TRUE(S_ISFIFO(stat_of(at("pipe")).st_mode));
  EXPECT_EQ(entries(), (std::vector<std::string>{"RK3A.log", "pipe"}));
}

TEST_F(ExportOutput, ADeviceIsWrittenToAndStaysADevice) {
  // /dev/null's numbers in the scratch directory, never the system's own node.
  if (::mknod(at("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno) << "): needs root";
  report_test::Run r = export_to("null");
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st = stat_of(at("null"));
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, ::makedev(1, 3));
  EXPECT_EQ(entries(), (std::vector<std::string>{"RK3A.log", "null"}));
}

TEST_F(ExportOutput, InADirectoryThatTakesNoNewFileAWritableOutputIsRewrittenInPlace) {
  ASSERT_EQ(::mkdir(at("shut").c_str(), 0755), 0);
  tmp_.put("shut/out.csv", "old");
  ASSERT_EQ(::chmod(at("shut/out.csv").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(at("shut").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const ino_t inode = stat_of(at("shut/out.csv")).st_ino;
  std::vector<std::string> args = {"export", "--format", "csv", "-o", "shut/out.csv", "RK3A.log"};
  report_test::Run r;
  if (::geteuid() == 0) {
    // Root writes into any directory: the run is nobody's, through setpriv.
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run the export as nobody";
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", LOGBOOK_REPORT_BINARY});
    r = report_test::run_program("/usr/bin/setpriv", args, in_dir_);
  } else {
    r = run_report(args, in_dir_);
  }
  ::chmod(at("shut").c_str(), 0755);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(at("shut/out.csv")), expected_);
  EXPECT_EQ(stat_of(at("shut/out.csv")).st_ino, inode);
  EXPECT_EQ(entries("shut"), std::vector<std::string>{"out.csv"});
}

TEST_F(ExportOutput, AnOutputPastTheFileSizeLimitFailsAndLeavesTheOldOutputWhole) {
  logfile::Report big = report_test::team({});
  for (int i = 1; i <= 30; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%03d 12%02d RK3B 000001 %06d", i, i, i);
    big.lines.push_back(report_test::line(text));
  }
  tmp_.put("big.log", report_test::file_bytes(big));
  tmp_.put("out.csv", "the old output");
  // ulimit -f counts blocks of 512 bytes: one is less than the export.
  ASSERT_GT(run_report({"export", "--format", "csv", "big.log"}, in_dir_).out.size(), 512u);
  report_test::Run r = report_test::run_program(
      "/bin/sh",
      {"-c", "ulimit -f 1 && exec \"$0\" export --format csv -o out.csv big.log", LOGBOOK_REPORT_BINARY},
      in_dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "logbook-report: out.csv: File too large; nothing written\n");
  EXPECT_EQ(read_file(at("out.csv")), "the old output");
  EXPECT_EQ(entries(), (std::vector<std::string>{"RK3A.log", "big.log", "out.csv"}));
}

TEST_F(ExportOutput, AYearOfOtherThanFourDigitsIsRefusedAndNothingWritten) {
  for (const char* format : {"cabrillo", "adif"}) {
    report_test::Run r =
        run_report({"export", "--format", format, "--date", "9999-12-31", "--utc-offset=-12:00", "--mode",
                    "CW", "--band", "40m", "--contest", "TEST", "-o", "out", "RK3A.log"},
                   in_dir_);
    EXPECT_EQ(r.status, 2) << format;
    EXPECT_EQ(
        r.err,
        "logbook-report: RK3A.log: line 2: its UTC date falls in the year 10000, which Cabrillo and ADIF "
        "write with four digits only; nothing written (see logbook-report check)\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"RK3A.log"});
  }
}

}  // namespace

// A run killed between its create and its rename leaves its temporary, named with its process id; the
// next export removes those of runs that are gone, older than a minute, and nothing else: a file of the
// user's that merely looks like one, nor a running export's.
TEST(ExportLeftovers, OnlyTheTemporariesOfEndedRunsGo) {
  report_test::TempDir tmp;
  const fs::path& dir = tmp.path();
  tmp.put("RK3A.log", report_test::file_bytes(report_test::team({"001 1130 RK3B 000001 000001"})));
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string killed = ".logbook-report-" + std::to_string(gone) + "-aB3dE9";
  const std::string young = ".logbook-report-" + std::to_string(gone) + "-young1";
  const std::string running = ".logbook-report-" + std::to_string(::getpid()) + "-aB3dE9";
  const std::string kept[] = {".logbook-report-aB3dE9",
                              ".logbook-report-old-x12",
                              ".RK3A.log.saving-aB3dE9",
                              "notes.txt",
                              young,
                              running};
  for (const std::string& name : kept) tmp.put(name, "x");
  tmp.put(killed, "half an export");
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != young) fs::last_write_time(e.path(), old);
  RunOptions in_dir;
  in_dir.cwd = dir;
  report_test::Run r = run_report({"export", "--format", "csv", "-o", "out.csv", "RK3A.log"}, in_dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / killed));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::exists(dir / "out.csv"));
}
