// File modes that the real program must respect, run as the user nobody (root ignores file modes): a log
// file the user cannot read is refused with a box and never offered to be replaced, a file the user may
// not write is never replaced through the directory, and in a directory the user cannot write a file the
// user can write is rewritten in place.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

constexpr uid_t kNobody = 65534;
constexpr char kSetpriv[] = "/usr/bin/setpriv";

// Why this process cannot run a program as nobody; empty when it can.
std::string cannot_change_user() {
  if (::geteuid() != 0) return "the tests do not run as root";
  if (::access(kSetpriv, X_OK) != 0) return std::string(kSetpriv) + " is missing";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(kSetpriv, kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/true",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "setpriv cannot change to the user nobody here";
  return {};
}

class AsNobody : public ProgramTest {
 protected:
  void SetUp() override {
    if (std::string why = cannot_change_user(); !why.empty()) GTEST_SKIP() << "cannot run as nobody: " << why;
    // A copy of the binary that nobody may run, in a fresh directory of mode 0755.
    bin_dir_ = robust::make_dir("logbook-bin");
    ASSERT_FALSE(bin_dir_.empty());
    ASSERT_EQ(::chmod(bin_dir_.c_str(), 0755), 0);
    binary_ = bin_dir_ + "/logbook";
    std::filesystem::copy_file(LOGBOOK_BINARY, binary_);
    ASSERT_EQ(::chmod(binary_.c_str(), 0755), 0);
    dir_ = robust::make_dir("logbook-perm");
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    log_.lines = robust::ordinary_lines(5);  // plain lines: a save scrambles them, which shows it happened
  }
  void TearDown() override {
    ProgramTest::TearDown();
    robust::remove_dir(dir_);
    robust::remove_dir(bin_dir_);
  }
  Session* start_as_nobody(const std::string& home = "") {
    Options o = program_options();
    o.binary = kSetpriv;
    o.args = {"--reuid=65534", "--regid=65534", "--clear-groups", binary_};
    o.env = {{"HOME", home.empty() ? dir_ : home}};
    o.dir = dir_;
    return start(o);
  }
  // The log file RK3A.log of the directory with this owner and mode.
  void log_file(uid_t owner, mode_t mode) {
    robust::write_file(path(), log_.bytes());
    ASSERT_EQ(::chown(path().c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(path().c_str(), mode), 0);
  }
  std::string path() const { return dir_ + "/RK3A.log"; }
  ino_t inode() const {
    struct stat st {};
    ::stat(path().c_str(), &st);
    return st.st_ino;
  }

  std::string bin_dir_, binary_, dir_;
  robust::LogFile log_;
};

TEST_F(AsNobody, AFileTheUserCannotReadIsRefusedAndNeverOfferedToBeReplaced) {
  // Another user's file of mode 0600 in a directory of the user's own, where a rename could replace it.
  ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  log_file(0, 0600);
  Session* s = start_as_nobody();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(3, 16, 24) == "Open - F3"; }));
  s->send_each({kRight, kRight, kEnter, "R", "K", "3", "A", kEnter});
  const std::string box = " cannot read RK3A.log: Permission denied ";
  EXPECT_TRUE(text_at(*s, 26, 2, box));
  s->send("x");
  EXPECT_TRUE(s->wait_until([&] { return s->screen().row_text(2, 26, 26 + 40) != box; }));
  s->send_each({kRight, kEnter, kF2});  // the editor, and a save, neither of which has a log to work on
  s->settle(200);
  EXPECT_FALSE(robust::editor_shown(*s));
  EXPECT_EQ(s->screen().text().find("Create a new file"), std::string::npos);
  EXPECT_EQ(robust::read_file(path()), log_.bytes());
  EXPECT_EQ(robust::files_in(dir_), std::vector<std::string>{"RK3A.log"});
}

TEST_F(AsNobody, AFileTheUserMayNotWriteIsNotReplacedThroughTheDirectory) {
  ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  log_file(0, 0644);  // readable, so it loads; not the user's to write
  Session* s = start_as_nobody();
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  s->send(kF2);
  EXPECT_TRUE(text_at(*s, 26, 2, " file creation error!!"));
  s->send("x");
  s->settle(100);
  EXPECT_TRUE(robust::editor_shown(*s));
  EXPECT_EQ(robust::read_file(path()), log_.bytes());
  EXPECT_EQ(robust::files_in(dir_), std::vector<std::string>{"RK3A.log"});
}

TEST_F(AsNobody, InADirectoryTheUserCannotWriteTheUsersFileIsRewrittenInPlace) {
  log_file(kNobody, 0640);  // the directory stays root's, mode 0755
  const ino_t before = inode();
  Session* s = start_as_nobody();
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  s->send(kF2);
  ASSERT_TRUE(s->wait_until([&] { return robust::read_file(path()) == log_.saved_bytes(); }))
      << "the file was not rewritten";
  EXPECT_EQ(inode(), before);
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(robust::files_in(dir_), std::vector<std::string>{"RK3A.log"});
  EXPECT_EQ(s->screen().row_text(2, 26, 48).find("error"), std::string::npos);
}

// SIGHUP with unsaved lines where the log's directory takes no new file: the whole log goes to a recovery
// file in the home directory, with the log file's mode, and standard error names it; the log file stays.
TEST_F(AsNobody, ASignalWhereTheDirectoryTakesNoFileKeepsTheLogInTheHomeDirectory) {
  log_.lines = robust::ordinary_lines(3);
  log_file(kNobody, 0640);  // the directory stays root's, mode 0755
  const std::string home = robust::make_dir("logbook-home");
  ASSERT_FALSE(home.empty());
  ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
  Session* s = start_as_nobody(home);
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  for (char c : std::string(kEnter) + "0A3A599010002010") s->send(std::string(1, c));
  ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(23, 43, 48) == "599010"; })) << s->report();
  s->settle(30);
  s->signal(SIGHUP);
  ASSERT_TRUE(s->wait_exit());
  EXPECT_EQ(robust::read_file(path()), log_.bytes());
  EXPECT_EQ(robust::files_in(dir_), std::vector<std::string>{"RK3A.log"});
  const std::vector<std::string> kept = robust::files_in(home);
  ASSERT_EQ(kept.size(), 1u) << s->err_output();
  EXPECT_EQ(kept[0].rfind("RK3A.log.recovered-", 0), 0u) << kept[0];
  struct stat st {};
  ASSERT_EQ(::stat((home + "/" + kept[0]).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_NE(s->err_output().find(home + "/" + kept[0]), std::string::npos) << s->err_output();
  robust::remove_dir(home);
}

}  // namespace

namespace {

// A home directory whose name would act on a terminal (a title, a clear screen, a byte no UTF-8 holds): the
// closing message names the recovery file in it with those bytes written out, and sends none of them.
TEST_F(AsNobody, TheClosingMessageShowsAHostileHomeDirectoryWrittenOut) {
  log_.lines = robust::ordinary_lines(3);
  log_file(kNobody, 0640);  // the directory stays root's: the recovery file goes to the home directory
  const std::string root = robust::make_dir("logbook-home");
  ASSERT_FALSE(root.empty());
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const std::string home = root + "/\x1b]0;pwned\x07\x1b[2J\xff";
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
  Session* s = start_as_nobody(home);
  ASSERT_TRUE(s);
  ASSERT_TRUE(robust::open_editor(*s));
  s->send_each({kEnter, "5"});
  ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(4).find("Unsaved") != std::string::npos; }));
  s->signal(SIGHUP);
  ASSERT_TRUE(s->wait_exit());
  ASSERT_EQ(robust::files_in(home).size(), 1u) << s->err_output();
  const std::string err = s->err_output();
  EXPECT_NE(err.find(root + "/\\x1b]0;pwned\\x07\\x1b[2J\\xff/RK3A.log.recovered-"), std::string::npos)
      << err;
  for (char raw : {'\x1b', '\x07', '\xff'}) EXPECT_EQ(err.find(raw), std::string::npos) << err;
  robust::remove_dir(root);
}

// A second session on the log goes on read-only; where the log's directory takes no new file, its copy
// goes to the home directory, which the notice names, and the log file stays the first session's.
TEST_F(AsNobody, AReadOnlySessionsCopyGoesHomeWhereTheDirectoryTakesNoFile) {
  log_file(kNobody, 0640);  // the directory stays root's, mode 0755
  const std::string home = robust::make_dir("logbook-home");
  ASSERT_FALSE(home.empty());
  ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
  Session* a = start_as_nobody(home);
  ASSERT_TRUE(a);
  ASSERT_TRUE(robust::open_editor(*a));
  Session* b = start_as_nobody(home);
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->wait_until([&] { return b->screen().row_text(3, 16, 24) == "Open - F3"; }));
  b->send_each({kRight, kRight, kEnter, "R", "K", "3", "A", kEnter});
  ASSERT_TRUE(b->wait_until(
      [&] { return b->screen().text().find(" RK3A.log открыт в другом сеансе.") != std::string::npos; }));
  b->send_each({kEsc, kEnter, "5", kF2});
  ASSERT_TRUE(b->wait_until(
      [&] { return b->screen().text().find(" RK3A.log открыт только для чтения.") != std::string::npos; }));
  b->send("y");
  EXPECT_TRUE(text_at(*b, 26, 2, " Записано в ~/RK3A.log.recovered-"));
  const std::vector<std::string> kept = robust::files_in(home);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(robust::read_file(home + "/" + kept[0]).size(), log_.bytes().size() + 29);
  EXPECT_EQ(robust::read_file(path()), log_.bytes());
  EXPECT_EQ(robust::files_in(dir_), std::vector<std::string>{"RK3A.log"});
  robust::remove_dir(home);
}

}  // namespace
