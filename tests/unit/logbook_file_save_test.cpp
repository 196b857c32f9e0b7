// Writing the log file: its bytes, the save that never destroys the last good file, and the lines a save
// refuses because they would not read back as they stand.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/keys.h"
#include "logbook/recovery.h"
#include "tests/unit/logbook_file_fixture.h"

namespace logbook_file_test {
namespace {

class LogSave : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    *g_team.members[0] = member("Ivanov Ivan Ivanovich", "12.05.80", "Moscow\nnorth", "KMS", "RA3AAA");
    *g_team.members[1] = member("Petrov", "01.01.90", "Tula", "1", "RA3BBB");
    set_call("RK3A");
    set_log(lines_);
    g_log.unsaved = 1;
  }

  // The file this log must give, written out by hand: the LF inside member 1's QTH stored as CR LF.
  std::string expected() const {
    std::string recs = dos(record_bytes(*g_team.members[0])) + record_bytes(*g_team.members[1]) +
                       record_bytes(*g_team.members[2]);
    std::string cs = kCallText.c_str();
    cs.replace(16, 4, "RK3A");
    std::vector<std::string> file_lines;
    for (const auto& l : lines_) file_lines.push_back(scrambled(l));
    return file_of(recs, file_lines, cs.c_str());
  }

  // Runs savelog with a key ready for a notice, checking the notice while it waits.
  SaveOutcome save_expecting_notice(const std::string& text) {
    bool seen = false;
    kb.on_read = [&](int) {
      seen = row_text(26, 2, static_cast<int>(text.size())) == text;
      EXPECT_EQ(screen().at(25, 2), before_[25 - 1 + 80]);  // the cell left of the text is untouched
    };
    kb.keys({con::kF2, 'x'});  // an extended key is taken whole; 'x' stays for the next read
    const SaveOutcome rc = savelog();
    EXPECT_TRUE(seen) << "no notice \"" << text << "\" at (26, 2)";
    EXPECT_EQ(screen().cells, before_) << "the screen under the notice was not put back";
    EXPECT_EQ(con::getch(), 'x');
    kb.on_read = nullptr;
    return rc;
  }

  std::vector<std::string> lines_ = {"001 0000 R    000001 000001", "002 1203 UA3A 599017 599002",
                                     "003 2359 DL1X 579123 599003"};
};

TEST_F(LogSave, WritesTheFileByteForByteAndReadsItBack) {
  EXPECT_TRUE(savelog().saved());
  EXPECT_EQ(g_log.unsaved, 0);
  std::string bytes = read_bytes("RK3A.log");
  EXPECT_EQ(bytes, expected());
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(files(), std::vector<std::string>{"RK3A.log"});  // no temporary left behind

  member_rec m1 = *g_team.members[0], m2 = *g_team.members[1], m3 = *g_team.members[2];
  allfree(g_log.count);
  g_log.count = 0;
  *g_team.members[0] = *g_team.members[1] = member("", "", "", "", "");
  std::strcpy(g_entry.points, "x");
  EXPECT_EQ(loadlog(), LoadResult::loaded);
  EXPECT_EQ(g_log.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line(i), lines_[i]);
  EXPECT_EQ(std::memcmp(g_team.members[0], &m1, 166), 0);
  EXPECT_EQ(std::memcmp(g_team.members[1], &m2, 166), 0);
  EXPECT_EQ(std::memcmp(g_team.members[2], &m3, 166), 0);
  EXPECT_STREQ(g_entry.points, kRezultText);
}

TEST_F(LogSave, WritelogToGivesTheSameBytesAtAnyPathAndFailsCleanly) {
  EXPECT_TRUE(writelog_to("copy.bin"));
  EXPECT_EQ(read_bytes("copy.bin"), expected());
  EXPECT_EQ(g_log.unsaved, 1);  // only savelog marks the log saved
  EXPECT_FALSE(writelog_to("missing-dir/copy.bin"));
  fail_writes_after(100);
  EXPECT_FALSE(writelog_to("short.bin"));
  EXPECT_FALSE(std::filesystem::exists("short.bin"));
}

TEST_F(LogSave, KeysOfTheRunScrambleTheColumns) {
  // An argument shorter than eight characters leaves its NUL (that column plain) and the built-in key's
  // later bytes; a key of eight zero bytes writes every line plain. Both read back the same.
  struct Case {
    const char* arg;
    const char key[8];
  } cases[] = {
      {"ab", {'a', 'b', 0, kBuiltinKey[3], kBuiltinKey[4], kBuiltinKey[5], kBuiltinKey[6], kBuiltinKey[7]}},
      {nullptr, {0, 0, 0, 0, 0, 0, 0, 0}}};
  ::unsetenv(kKeyVariable);
  for (const Case& c : cases) {
    std::string error;
    if (c.arg) {
      ASSERT_TRUE(choose_key(c.arg, &error)) << error;
    } else {
      std::memset(g_key.pwd, 0, sizeof g_key.pwd);
    }
    ASSERT_EQ(std::memcmp(g_key.pwd, c.key, 8), 0);
    set_log(lines_);
    ASSERT_TRUE(savelog().saved());
    std::string bytes = read_bytes("RK3A.log");
    std::size_t first = bytes.size() - 3 * 29;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bytes.substr(first + 29 * i, 27), scrambled(lines_[i], c.key));
    allfree(g_log.count);
    g_log.count = 0;
    ASSERT_EQ(loadlog(), LoadResult::loaded);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(line(i), lines_[i]);
  }
}

TEST_F(LogSave, AnEmptyLogWritesNothing) {
  allfree(g_log.count);
  g_log.count = 0;
  EXPECT_EQ(savelog().refused, SaveOutcome::Refused::empty_log);
  EXPECT_TRUE(files().empty());
  write_bytes("RK3A.log", "old");
  EXPECT_EQ(savelog().refused, SaveOutcome::Refused::empty_log);
  EXPECT_EQ(read_bytes("RK3A.log"), "old");
}

TEST_F(LogSave, AFailedWriteLeavesTheOldFileTheLogAndTheFlag) {
  const std::string old = "the last good file\r\n";
  // A full disk at once, in the middle of the records, and one byte before the end of the file.
  for (long budget : {0L, 200L, static_cast<long>(expected().size()) - 1}) {
    SCOPED_TRACE(budget);
    write_bytes("RK3A.log", old);
    fail_writes_after(budget);
    EXPECT_TRUE(save_expecting_notice(" file creation error!!").failed());
    fail_writes_after(-1);
    EXPECT_EQ(read_bytes("RK3A.log"), old);
    EXPECT_EQ(files(), std::vector<std::string>{"RK3A.log"});
    EXPECT_EQ(g_log.unsaved, 1);
    EXPECT_EQ(g_log.count, 3);
    EXPECT_EQ(line(1), lines_[1]);
  }
}

TEST_F(LogSave, ADirectoryThatCannotTakeTheFile) {
  // A working directory that has been removed takes no file, even for root.
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  std::filesystem::remove("../gone");
  EXPECT_TRUE(save_expecting_notice(" file creation error!!").failed());
  EXPECT_EQ(g_log.unsaved, 1);
  std::filesystem::current_path(dir_);

  // A target that is a directory: the rename fails, the directory stays, the temporary goes.
  std::filesystem::create_directory("RK3A.log");
  EXPECT_TRUE(save_expecting_notice(" file creation error!!").failed());
  EXPECT_TRUE(std::filesystem::is_directory("RK3A.log"));
  EXPECT_EQ(files(), std::vector<std::string>{"RK3A.log"});
  std::filesystem::remove("RK3A.log");

  if (::geteuid() != 0) {  // root writes into a read-only directory all the same
    write_bytes("RK3A.log", "old");
    std::filesystem::permissions(".",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_TRUE(save_expecting_notice(" file creation error!!").failed());
    std::filesystem::permissions(".", std::filesystem::perms::owner_all);
    EXPECT_EQ(read_bytes("RK3A.log"), "old");
  }
}

TEST_F(LogSave, KeepsTheOldFilesPermissions) {
  write_bytes("RK3A.log", "old");
  ::chmod("RK3A.log", 0640);
  ASSERT_TRUE(savelog().saved());
  struct stat st;
  ASSERT_EQ(::stat("RK3A.log", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  mode_t mask = ::umask(022);
  set_call("UA9X");
  ASSERT_TRUE(savelog().saved());
  ::umask(mask);
  ASSERT_EQ(::stat("UA9X.log", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(LogSave, ALineTheKeyCannotScrambleIsStoredPlainOrRefused) {
  // Lines only a hand-made file can give: a byte of the first eight that the key turns into NUL, LF, CR or
  // 0x1A is stored plain (the loader reads a line beginning with a digit as it stands); a line that
  // cannot be stored plain either (its first character no digit, or a NUL) refuses the save, naming it.
  auto with = [](int at, char ch) {
    std::string l = "002 1203 UA3A 599017 599002";
    l[at] = ch;
    return l;
  };
  const std::string plain[] = {with(5, static_cast<char>(g_key.pwd[5] ^ '\n')),
                               with(3, static_cast<char>(g_key.pwd[3] ^ '\r')),
                               with(7, static_cast<char>(g_key.pwd[7] ^ 0x1A)), with(1, g_key.pwd[1])};
  for (const std::string& l : plain) {
    SCOPED_TRACE(testing::PrintToString(l));
    set_log({lines_[0], l, lines_[2]});
    ASSERT_TRUE(savelog().saved());
    std::string bytes = read_bytes("RK3A.log");
    EXPECT_EQ(bytes.substr(bytes.size() - 2 * 29, 29), l + "\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 29, 27), scrambled(lines_[2]));  // the others as always
    allfree(g_log.count);
    g_log.count = 0;
    ASSERT_EQ(loadlog(), LoadResult::loaded);
    EXPECT_EQ(line(1), l);
  }

  const std::string bad[] = {with(0, g_key.pwd[0]), with(0, static_cast<char>(g_key.pwd[0] ^ '7')),
                             with(12, '\0')};
  write_bytes("RK3A.log", "old");
  for (const std::string& l : bad) {
    SCOPED_TRACE(testing::PrintToString(l));
    set_log({lines_[0], l, lines_[2]});
    g_log.unsaved = 1;
    EXPECT_TRUE(save_expecting_notice(" log line 2 holds a bad character!!").failed());
    EXPECT_EQ(read_bytes("RK3A.log"), "old");
    EXPECT_EQ(g_log.unsaved, 1);
  }
  EXPECT_EQ(files(), std::vector<std::string>{"RK3A.log"});
}

TEST_F(LogSave, ARewriteInPlaceThatFailsAfterTheTruncationKeepsTheWholeLogInHome) {
  if (::geteuid() != 0) GTEST_SKIP() << "cannot run as nobody: the tests do not run as root";
  // The directory is root's (mode 0755), the log file and the home directory nobody's: as nobody, the save
  // can only rewrite the file in place. The disk then fills after 100 bytes, once or for good.
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chmod(".", 0755), 0);
  const std::string home = dir_ + "/home";
  std::filesystem::create_directory(home);
  ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
  struct Case {
    bool once;
    std::string box;  // how it begins
  } cases[] = {{true, " save failed: ~/RK3A.log.recovered-"},
               {false, " RK3A.log is cut short: save again!! "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    write_bytes("RK3A.log", "the last good file\r\n");
    ASSERT_EQ(::chown("RK3A.log", kNobody, kNobody), 0);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      // The child reports what it saw through the pipe: the result, saved, and the box.
      std::string box;
      kb.on_read = [&](int) { box = row_text(26, 2, 55); };
      kb.key('x');
      bool as_nobody = ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
                       ::setresuid(kNobody, kNobody, kNobody) == 0;
      ::setenv("HOME", home.c_str(), 1);
      fail_writes_after(100, c.once);
      const char* rc = !as_nobody ? "not nobody" : savelog().failed() ? "failed" : "saved";
      std::string report = std::string(rc) + " " + std::to_string(g_log.unsaved) + "|" + box;
      (void)!::write(out[1], report.data(), report.size());
      ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
      report.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    EXPECT_EQ(report.substr(0, report.find('|')), "failed 1");  // the log still unsaved
    EXPECT_EQ(report.substr(report.find('|') + 1, c.box.size()), c.box);
    EXPECT_EQ(read_bytes("RK3A.log"), expected().substr(0, 100));  // cut: not atomic, as the README says
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(home))
      kept.push_back(e.path().filename().string());
    if (c.once) {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(report.find(kept[0]), report.find('|') + 17) << "the box names the recovery file";
      EXPECT_EQ(read_bytes(home + "/" + kept[0]), expected());
      std::filesystem::remove(home + "/" + kept[0]);
    } else {
      EXPECT_TRUE(kept.empty());
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"RK3A.log", "home"}));
  }
}

}  // namespace
}  // namespace logbook_file_test
