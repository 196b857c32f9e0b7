// The recovery file written when the terminal goes away with unsaved changes: its name, its content (the
// log file's format), and that it never replaces the log file or an earlier recovery file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/alloc.h"
#include "console/headless.h"
#include "logbook/dir_names.h"
#include "logbook/entry.h"
#include "logbook/file_io.h"
#include "logbook/log.h"
#include "logbook/log_file.h"
#include "logbook/logname.h"
#include "logbook/recovery.h"
#include "logbook/scramble_key.h"
#include "logbook/startup.h"
#include "logbook/team.h"

namespace {

using namespace logbook;

constexpr std::time_t kWhen = 1798551900;  // 2026-12-29 13:45:00 UTC

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

class Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    char tmpl[] = "/tmp/logbook-recovery-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    reset_run_state();
    ASSERT_TRUE(allocate_run_data());
    set_initial_entry();
    std::memcpy(g_entry.call + kCallValue, "RK3A", 4);
    std::strcpy(g_team.members[0]->full_name, "IVANOV PETR");
    std::string err;
    ASSERT_TRUE(choose_key(nullptr, &err)) << err;
    create();  // one line, unsaved
    for (int i = 1; i < 3; ++i) {
      g_log.lines[i] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
      std::snprintf(g_log.lines[i]->s, sizeof g_log.lines[i]->s, "%03d 12%02d UA3A 599%03d 001%03d", i + 1, i,
                    i, i + 1);
    }
    g_log.count = 3;
  }
  void TearDown() override {
    fail_writes_after(-1);
    free_run_data();
    remember_loaded("", "");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
  con::HeadlessDriver kb;  // a save's notice would wait for a key; none is expected
};

TEST_F(Recovery, NamedAfterTheLogFileAndTheTimeAndNeverLoadedAsTheLog) {
  EXPECT_EQ(recovery_name("RK3A.log", kWhen), "RK3A.log.recovered-20261229-134500");
  std::string path;
  ASSERT_EQ(keep_unsaved(kWhen, &path), Kept::written);
  EXPECT_EQ(path, "RK3A.log.recovered-20261229-134500");
  EXPECT_EQ(find_log_file("RK3A.log"), "");  // a start with this call sign does not take it for the log
}

TEST_F(Recovery, BesideTheFileTheLogWasLoadedFrom) {
  remember_loaded("RK3A.log", "RK3A.LOG");  // loaded from a file copied off a DOS disk
  std::string path;
  ASSERT_EQ(keep_unsaved(kWhen, &path), Kept::written);
  EXPECT_EQ(path, "RK3A.LOG.recovered-20261229-134500");
}

TEST_F(Recovery, HoldsWhatASaveWouldWriteAndLeavesTheLogFileAlone) {
  write_file("RK3A.log", "the last saved log");
  std::string path;
  ASSERT_EQ(keep_unsaved(kWhen, &path), Kept::written);
  EXPECT_EQ(read_file("RK3A.log"), "the last saved log");
  EXPECT_EQ(g_log.unsaved, 1);  // still unsaved: the recovery file is not the log file

  const std::string kept = read_file(path);
  ASSERT_TRUE(savelog().saved());
  EXPECT_EQ(kept, read_file("RK3A.log"));
  EXPECT_EQ(kept.size(), 3 * 166 + 3 * 2 + 21 + 20 + 20 + 3 * 29u);
}

TEST_F(Recovery, RenamedToTheLogFileItLoadsTheSameLog) {
  std::string path;
  ASSERT_EQ(keep_unsaved(kWhen, &path), Kept::written);
  std::string lines[3];
  for (int i = 0; i < 3; ++i) lines[i] = g_log.lines[i]->s;
  allfree(kMaxLines);
  g_log.count = 0;
  std::memset(g_team.members[0], 0, sizeof(member_rec));
  ASSERT_EQ(std::rename(path.c_str(), "RK3A.log"), 0);
  ASSERT_EQ(loadlog(), LoadResult::loaded);
  ASSERT_EQ(g_log.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g_log.lines[i]->s, lines[i]);
  EXPECT_STREQ(g_team.members[0]->full_name, "IVANOV PETR");
}

TEST_F(Recovery, NeverOverwritesAnEarlierRecoveryFile) {
  const std::string first = recovery_name("RK3A.log", kWhen);
  write_file(first, "earlier");
  write_file(first + "-2", "earlier too");
  std::string path;
  ASSERT_EQ(keep_unsaved(kWhen, &path), Kept::written);
  EXPECT_EQ(path, first + "-3");
  EXPECT_EQ(read_file(first), "earlier");
  EXPECT_EQ(read_file(first + "-2"), "earlier too");
}

TEST_F(Recovery, NothingWrittenWithoutUnsavedLines) {
  struct Case {
    i16 lines;
    u8 unsaved;
  } cases[] = {{3, 0}, {0, 1}, {0, 0}};
  for (const Case& c : cases) {
    g_log.count = c.lines;
    g_log.unsaved = c.unsaved;
    std::string path;
    EXPECT_EQ(keep_unsaved(kWhen, &path), Kept::nothing);
    EXPECT_EQ(recovery_message(Kept::nothing, path, "RK3A.log"), "");
  }
  EXPECT_FALSE(exists(recovery_name("RK3A.log", kWhen)));
}

TEST_F(Recovery, AFailedWriteLeavesNothingAndSaysTheChangesAreLost) {
  fail_writes_after(100);  // the disk fills up in the middle of the first record
  std::string path;
  EXPECT_EQ(keep_unsaved(kWhen, &path), Kept::failed);
  EXPECT_FALSE(exists(path));
  std::string msg = recovery_message(Kept::failed, path, "RK3A.log");
  EXPECT_NE(msg.find(path), std::string::npos) << msg;
  EXPECT_NE(msg.find("lost"), std::string::npos) << msg;
}

TEST_F(Recovery, TheMessageNamesTheFileAndHowToUseIt) {
  std::string msg = recovery_message(Kept::written, "RK3A.log.recovered-20261229-134500", "RK3A.log");
  EXPECT_EQ(
      msg,
      "logbook: the log held unsaved changes; the whole log is kept in RK3A.log.recovered-20261229-134500 "
      "(rename it to RK3A.log to use it)\n");
}

// Files of the directory with their times of change, seconds after kWhen.
void files_at(const std::vector<std::pair<std::string, int>>& files) {
  for (const auto& [name, at] : files) {
    if (name.back() == '/') {
      std::filesystem::create_directory(name.substr(0, name.size() - 1));
    } else {
      write_file(name, "x");
    }
    const timespec t[2] = {{kWhen + at, 0}, {kWhen + at, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), t, 0), 0) << name;
  }
}

TEST_F(Recovery, TheNewestRecoveryFileNewerThanTheLogFileIsFound) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> files;
    const char* loaded;  // "": no log file
    const char* found;
  } cases[] = {
      {"no log file: the newest of any",
       {{"RK3A.log.recovered-20261229-134500", 0}, {"RK3A.log.recovered-20261229-134501", 60}},
       "",
       "RK3A.log.recovered-20261229-134501"},
      {"by time of change, not name",
       {{"RK3A.log.recovered-20261229-134500", 60}, {"RK3A.log.recovered-20261229-134501", 0}},
       "",
       "RK3A.log.recovered-20261229-134500"},
      {"only those newer than the log file",
       {{"RK3A.log", 30},
        {"RK3A.log.recovered-20261229-134500", 0},
        {"RK3A.log.recovered-20261229-134500-2", 31}},
       "RK3A.log",
       "RK3A.log.recovered-20261229-134500-2"},
      {"none newer than the log file",
       {{"RK3A.log", 30}, {"RK3A.log.recovered-20261229-134500", 30}},
       "RK3A.log",
       ""},
      {"other logs' and directories are no recovery files of it",
       {{"RK3B.log.recovered-20261229-134500", 90}, {"RK3A.log.recovered-x/", 90}, {"RK3A.logrecovered", 90}},
       "",
       ""},
      {"beside the file it was loaded from",
       {{"RK3A.LOG", 0}, {"RK3A.LOG.recovered-20261229-134500", 5}},
       "RK3A.LOG",
       "RK3A.LOG.recovered-20261229-134500"},
      {},  // filled in below
  };
  {
    // Far more entries than one read of the directory takes: the newest is found wherever it stands.
    Case& many = cases[std::size(cases) - 1];
    many = {"among many files", {{"RK3A.log", 0}}, "RK3A.log", "RK3A.log.recovered-20261229-134500-700"};
    for (int k = 2; k <= 700; ++k)
      many.files.push_back({"RK3A.log.recovered-20261229-134500-" + std::to_string(k), k});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    files_at(c.files);
    const std::string log_file = std::string(c.loaded).empty() ? "RK3A.log" : c.loaded;
    struct stat st {};
    const bool loaded = ::stat(c.loaded, &st) == 0;
    EXPECT_EQ(newest_recovery(log_file, loaded ? &st.st_mtim : nullptr), c.found);
  }
}

// The directory's names as the loader reads them, block by block: every one, once, whatever their number.
TEST_F(Recovery, EveryNameOfTheDirectoryIsReadOnce) {
  for (int count : {0, 1, 3000}) {
    SCOPED_TRACE(count);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    std::multiset<std::string> expected = {".", ".."};
    for (int k = 0; k < count; ++k) {
      const std::string name = std::string(k % 7 + 1, 'n') + std::to_string(k);
      write_file(name, "");
      expected.insert(name);
    }
    std::multiset<std::string> got;
    NamesHere names;
    ASSERT_TRUE(names.ok());
    for (std::string_view n; !(n = names.next()).empty();) {
      EXPECT_EQ(n.data()[n.size()], '\0');
      got.insert(std::string(n));
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(names.next().empty());  // and stays at the end
  }
}

}  // namespace
