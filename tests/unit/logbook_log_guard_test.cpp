// The session's hold on its log file: which files count as changed behind the session's back, and the lock
// that follows the file through saves in place and through a rename, and goes with the log.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include "logbook/log_guard.h"
#include "tests/unit/logbook_file_fixture.h"

namespace logbook_file_test {
namespace {

// Whether another open file description may take the lock of `path` now (the session's does not count).
bool lock_free(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

class LogGuardTest : public LogFileTest {
 protected:
  void TearDown() override {
    guard_release();
    LogFileTest::TearDown();
  }
};

TEST_F(LogGuardTest, AFileIsChangedOnlyWhenItsBytesAreNotTheSessions) {
  const std::string loaded = "the bytes as loaded\r\n";
  struct Case {
    const char* what;
    bool loaded_file;  // the session loaded a file (else it began a log with none there)
    const char* now;   // the file's bytes at the save; null: no file there
    bool changed;
  } const cases[] = {
      {"the same bytes, written anew", true, "the bytes as loaded\r\n", false},
      {"other bytes", true, "another session's save\r\n", true},
      {"one byte more", true, "the bytes as loaded\r\n ", true},
      {"deleted", true, nullptr, false},
      {"a file where there was none", false, "another session's save\r\n", true},
      {"still none", false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("RK3A.log");
    if (c.loaded_file) write_bytes("RK3A.log", loaded);
    guard_loaded("RK3A.log", c.loaded_file ? &loaded : nullptr);
    std::remove("RK3A.log");
    if (c.now != nullptr) write_bytes("RK3A.log", c.now);
    EXPECT_EQ(guard_changed("RK3A.log"), c.changed);
  }
  // Before any load, and for a directory at the name, a save goes its usual way.
  guard_release();
  EXPECT_FALSE(guard_changed("RK3A.log"));
  std::remove("RK3A.log");
  std::filesystem::create_directory("RK3A.log");
  guard_loaded("RK3A.log", &loaded);
  EXPECT_FALSE(guard_changed("RK3A.log"));
}

TEST_F(LogGuardTest, TheLockFollowsTheFileThroughSavesAndGoesWithTheLog) {
  write_bytes("RK3A.log", "loaded\r\n");
  const std::string loaded = "loaded\r\n";
  ASSERT_TRUE(guard_loaded("RK3A.log", &loaded));
  EXPECT_FALSE(lock_free("RK3A.log"));
  // A second load of the same file here is told (another process would be too).
  {
    LogGuard mine = g_guard;
    g_guard = LogGuard{};
    EXPECT_FALSE(guard_loaded("RK3A.log", &loaded));
    guard_release();
    g_guard = mine;
  }
  // Rewritten in place: the same file, still held.
  write_bytes("RK3A.log", "in place\r\n");
  guard_saved("RK3A.log", "in place\r\n");
  EXPECT_FALSE(lock_free("RK3A.log"));
  EXPECT_FALSE(guard_changed("RK3A.log"));
  // Replaced through a rename: the new file is held.
  write_bytes(".RK3A.log.saving-abcdef", "renamed\r\n");
  ASSERT_EQ(std::rename(".RK3A.log.saving-abcdef", "RK3A.log"), 0);
  guard_saved("RK3A.log", "renamed\r\n");
  EXPECT_FALSE(lock_free("RK3A.log"));
  EXPECT_FALSE(guard_changed("RK3A.log"));
  guard_release();
  EXPECT_TRUE(lock_free("RK3A.log"));
}

}  // namespace
}  // namespace logbook_file_test
