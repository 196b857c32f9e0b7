#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "base/file_write.h"

namespace {

constexpr uid_t kNobody = 65534;

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// The bytes a reader of fd gets until the writer closes its end.
std::string drain(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    ::usleep(50);  // a slow reader: the writer meets a full pipe again and again
  }
  return got;
}

// Runs step in a child process and gives its exit status: 0 when every check in it held, else the
// number of the check that failed. With as_nobody (and only as root) the child first becomes nobody.
int in_child(bool as_nobody, const std::function<int()>& step) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(99);
    ::_exit(step());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A writer that writes half the bytes and then finds the disk full.
int half_then_full(int fd, std::string_view bytes) {
  if (int error = base::write_all(fd, bytes.substr(0, bytes.size() / 2)); error != 0) return error;
  return ENOSPC;
}

class FileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/file-write-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    ::chmod(dir_.c_str(), 0755);  // a child that became nobody comes in too
  }
  void TearDown() override {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
      if (!e.is_symlink() && e.is_directory()) ::chmod(e.path().c_str(), 0755);
    std::filesystem::remove_all(dir_);
  }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

volatile sig_atomic_t g_interrupts = 0;
void on_interrupt(int) {
  g_interrupts = g_interrupts + 1;
}

TEST_F(FileWrite, WriteAllGoesOnAfterShortWritesInterruptionsAndAFullNonBlockingPipe) {
  const std::string bytes(1 << 20, 'x');
  struct sigaction sa {
  }, old{};
  sa.sa_handler = on_interrupt;  // no SA_RESTART: a write blocked on the full pipe returns short or EINTR
  ::sigaction(SIGUSR1, &sa, &old);
  for (bool blocking : {true, false}) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    // Only the writer's end: the reader waits for the bytes.
    if (!blocking) {
      ASSERT_EQ(::fcntl(p[1], F_SETFL, O_NONBLOCK), 0);
    }
    std::string got;
    std::thread reader([&] { got = drain(p[0]); });
    std::atomic<bool> done{false};
    pthread_t writer = ::pthread_self();
    std::thread interrupter([&] {
      while (!done) {
        ::pthread_kill(writer, SIGUSR1);
        ::usleep(200);
      }
    });
    g_interrupts = 0;
    EXPECT_EQ(base::write_all(p[1], bytes), 0);
    done = true;
    interrupter.join();
    ::close(p[1]);
    reader.join();
    ::close(p[0]);
    EXPECT_GT(g_interrupts, 0);
    EXPECT_EQ(got.size(), bytes.size()) << (blocking ? "blocking" : "non-blocking");
    EXPECT_EQ(got, bytes);
  }
  ::sigaction(SIGUSR1, &old, nullptr);

  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[1]);
  EXPECT_EQ(base::write_all(p[1], "x"), EBADF);
  ::close(p[0]);
}

TEST_F(FileWrite, ANewFileIsCreatedOnceWithExactlyItsModeAndNeverThroughWhatIsThere) {
  mode_t mask = ::umask(077);
  base::WriteResult made = base::write_new_file(at("new.log"), "bytes", 0640);
  ::umask(mask);
  ASSERT_TRUE(made.ok()) << made.reason();
  EXPECT_EQ(read_whole(at("new.log")), "bytes");
  EXPECT_EQ(stat_of(at("new.log")).st_mode & 07777, 0640u);

  // A file there, or a symlink there (even one to nowhere), is never written through.
  put(at("victim"), "victim's", 0644);
  ASSERT_EQ(::symlink("victim", at("link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", at("dangling").c_str()), 0);
  for (const char* name : {"new.log", "link", "dangling"}) {
    base::WriteResult r = base::write_new_file(at(name), "other", 0600);
    EXPECT_EQ(r.error, EEXIST) << name;
    EXPECT_EQ(r.reason(), "File exists");
  }
  EXPECT_EQ(read_whole(at("new.log")), "bytes");
  EXPECT_EQ(read_whole(at("victim")), "victim's");
  EXPECT_FALSE(std::filesystem::exists(at("nowhere")));
}

TEST_F(FileWrite, ASymlinkSwappedInBetweenTheCreateAndTheWriteIsNotWrittenThrough) {
  put(at("victim"), "victim's", 0644);
  int fd = base::create_new(at("RK3A.log.recovered"), 0600);
  ASSERT_GE(fd, 0);
  // Another user of the directory moves the new file away and puts a link to the victim in its place.
  ASSERT_EQ(::rename(at("RK3A.log.recovered").c_str(), at("moved").c_str()), 0);
  ASSERT_EQ(::symlink(at("victim").c_str(), at("RK3A.log.recovered").c_str()), 0);
  EXPECT_EQ(base::write_all(fd, "the log"), 0);
  EXPECT_EQ(base::sync_close(fd), 0);
  EXPECT_EQ(read_whole(at("victim")), "victim's");
  EXPECT_EQ(read_whole(at("moved")), "the log");
}

TEST_F(FileWrite, AReplacedFileKeepsItsModeAndANewOneTakesTheModeGiven) {
  mode_t mask = ::umask(022);
  put(at("private.log"), "old", 0600);
  base::WriteResult r = base::replace_file(at("private.log"), "new");
  base::ReplaceOptions options;
  options.new_mode = 0640;
  base::WriteResult fresh = base::replace_file(at("fresh.log"), "fresh", options);
  ::umask(mask);
  ASSERT_TRUE(r.ok()) << r.reason();
  ASSERT_TRUE(fresh.ok()) << fresh.reason();
  EXPECT_FALSE(r.in_place);
  EXPECT_EQ(read_whole(at("private.log")), "new");
  EXPECT_EQ(stat_of(at("private.log")).st_mode & 07777, 0600u);
  EXPECT_EQ(stat_of(at("fresh.log")).st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(dir_), (std::set<std::string>{"private.log", "fresh.log"}));  // no temporary left

  EXPECT_EQ(base::replace_file(dir_, "x").error, EISDIR);
}

TEST_F(FileWrite, AsRootAReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  put(at("theirs.log"), "old", 0640);
  ASSERT_EQ(::chown(at("theirs.log").c_str(), kNobody, kNobody), 0);
  base::WriteResult r = base::replace_file(at("theirs.log"), "new");
  ASSERT_TRUE(r.ok()) << r.reason();
  struct stat st = stat_of(at("theirs.log"));
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_whole(at("theirs.log")), "new");
}

TEST_F(FileWrite, ASymlinksTargetIsReplacedBesideTheTargetAndTheLinkStaysALink) {
  ASSERT_EQ(::mkdir(at("links").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(at("files").c_str(), 0755), 0);
  put(at("files/out.adi"), "old", 0600);
  ASSERT_EQ(::symlink("../files/out.adi", at("links/out").c_str()), 0);
  ASSERT_EQ(::symlink("out", at("links/chain").c_str()), 0);
  ASSERT_EQ(::symlink("../files/later.adi", at("links/dangling").c_str()), 0);
  ASSERT_EQ(::symlink("loop", at("links/loop").c_str()), 0);

  for (const char* link : {"links/out", "links/chain"}) {
    base::WriteResult r = base::replace_file(at(link), link);
    ASSERT_TRUE(r.ok()) << link << ": " << r.reason();
    EXPECT_TRUE(S_ISLNK(stat_of(at(link)).st_mode)) << link;
    EXPECT_EQ(read_whole(at("files/out.adi")), link);
    EXPECT_EQ(stat_of(at("files/out.adi")).st_mode & 07777, 0600u);
  }
  // A link to a name not there yet: the file is made at the target, as a shell's > makes it.
  ASSERT_TRUE(base::replace_file(at("links/dangling"), "later").ok());
  EXPECT_TRUE(S_ISLNK(stat_of(at("links/dangling")).st_mode));
  EXPECT_EQ(read_whole(at("files/later.adi")), "later");

  EXPECT_EQ(base::replace_file(at("links/loop"), "x").error, ELOOP);
  EXPECT_EQ(names_in(at("links")), (std::set<std::string>{"out", "chain", "dangling", "loop"}));
  EXPECT_EQ(names_in(at("files")), (std::set<std::string>{"out.adi", "later.adi"}));
}

TEST_F(FileWrite, AFifoIsWrittenToAndStaysAFifo) {
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  const std::string bytes(300000, 'q');  // more than a pipe holds
  std::string got;
  std::thread reader([&] {
    int fd = ::open(at("pipe").c_str(), O_RDONLY);
    got = drain(fd);
    ::close(fd);
  });
  base::WriteResult r = base::replace_file(at("pipe"), bytes);
  reader.join();
  ASSERT_TRUE(r.ok()) << r.reason();
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(S_ISFIFO(stat_of(at("pipe")).st_mode));
  EXPECT_EQ(names_in(dir_), (std::set<std::string>{"pipe"}));
}

TEST_F(FileWrite, ADeviceIsWrittenToAndStaysADevice) {
  // A node with /dev/null's numbers in the scratch directory, never the system's own.
  if (::mknod(at("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno) << "): needs root";
  base::WriteResult r = base::replace_file(at("null"), "into nothing");
  ASSERT_TRUE(r.ok()) << r.reason();
  struct stat st = stat_of(at("null"));
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, ::makedev(1, 3));
  EXPECT_EQ(names_in(dir_), (std::set<std::string>{"null"}));
}

TEST_F(FileWrite, ADirectoryThatTakesNoNewFileHasAWritableFileRewrittenInPlace) {
  ASSERT_EQ(::mkdir(at("shut").c_str(), 0755), 0);
  put(at("shut/RK3A.log"), "old log", 0666);
  put(at("shut/theirs.log"), "not ours", 0444);
  ASSERT_EQ(::chmod(at("shut").c_str(), 0555), 0);
  const std::string file = at("shut/RK3A.log"), theirs = at("shut/theirs.log");
  const ino_t inode = stat_of(file).st_ino;
  const bool as_root = ::geteuid() == 0;  // root may create anywhere: the child is nobody then

  int status = in_child(as_root, [&] {
    // A disk that fills up half-way: the rewrite says that the old bytes are gone.
    base::ReplaceOptions full;
    full.write = half_then_full;
    base::WriteResult cut = base::replace_file(file, "cut in two", full);
    if (cut.error != ENOSPC || !cut.in_place || !cut.cut) return 5;
    base::WriteResult r = base::replace_file(file, "the new log");
    if (!r.ok() || !r.in_place || r.cut) return 1;
    // The same file, and one that this user may not write stays as it was.
    base::WriteResult refused = base::replace_file(theirs, "x");
    if (refused.error != EACCES || refused.cut) return 2;
    // More than the file size limit allows: refused before the old bytes are cut.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      4, 4
    };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    base::WriteResult big = base::replace_file(file, "more than four bytes");
    if (big.error != EFBIG || big.cut) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_whole(file), "the new log");
  EXPECT_EQ(stat_of(file).st_ino, inode);
  EXPECT_EQ(read_whole(theirs), "not ours");
  EXPECT_EQ(names_in(at("shut")), (std::set<std::string>{"RK3A.log", "theirs.log"}));
}

TEST_F(FileWrite, AWritePastTheFileSizeLimitLeavesTheOldFileWholeAndNoTemporary) {
  put(at("RK3A.log"), "the old log, whole", 0644);
  int status = in_child(false, [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      4096, 4096
    };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
    const std::string big(10000, 'b');
    if (base::replace_file(at("RK3A.log"), big).error != EFBIG) return 2;
    if (base::write_new_file(at("RK3A.log.recovered"), big, 0600).error != EFBIG) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_whole(at("RK3A.log")), "the old log, whole");
  EXPECT_EQ(names_in(dir_), (std::set<std::string>{"RK3A.log"}));
}

// The id of a process that has ended (and been waited for).
pid_t dead_process() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

std::string g_seen_temporary;  // the names in the directory while saw_temporary wrote
std::string g_seen_dir;
int saw_temporary(int fd, std::string_view bytes) {
  for (const std::string& n : names_in(g_seen_dir))
    if (n != "RK3A.log") g_seen_temporary += n;
  return base::write_all(fd, bytes);
}

// A write names its temporary with its process id, so the sweep after a killed write takes that one and
// leaves a file of the user's that merely looks like one, a running write's, and anything it cannot be
// sure of.
TEST_F(FileWrite, TheSweepRemovesOnlyTheTemporariesOfWritersThatAreGone) {
  g_seen_dir = dir_;
  base::ReplaceOptions options;
  options.temporary_prefix = ".t-";
  options.write = saw_temporary;
  ASSERT_TRUE(base::replace_file(at("RK3A.log"), "new", options).ok());
  const std::string mine = ".t-" + std::to_string(::getpid()) + "-";
  EXPECT_EQ(g_seen_temporary.substr(0, mine.size()), mine);
  EXPECT_EQ(g_seen_temporary.size(), mine.size() + 6) << g_seen_temporary;

  const std::string dead = std::to_string(dead_process()), live = std::to_string(::getppid());
  const std::set<std::string> gone = {".t-" + dead + "-aB3dE9", ".t-" + dead + "-000000"};
  const std::string locked = ".t-" + dead + "-locked", young = ".t-" + dead + "-young1",
                    linked = ".t-" + dead + "-linked", symlink = ".t-" + dead + "-symlnk",
                    foreign = ".t-" + dead + "-nobody";
  std::set<std::string> kept = {"RK3A.log",
                                ".t-aB3dE9",
                                ".t-" + live + "-aB3dE9",
                                mine + "aB3dE9",
                                ".t-" + dead + "-aB3dE",
                                ".t-" + dead + "-aB3dE9~",
                                ".t-0" + dead + "-aB3dE9",
                                ".t--aB3dE9",
                                ".u-" + dead + "-aB3dE9",
                                locked,
                                young,
                                linked};
  const bool root = ::geteuid() == 0;
  if (root) kept.insert(foreign);  // another user's
  for (const std::set<std::string>& names : {gone, kept})
    for (const std::string& n : names) {
      if (n != "RK3A.log") put(at(n), "x", 0600);
    }
  ASSERT_EQ(::link(at(linked).c_str(), at("mine.txt").c_str()), 0);
  ASSERT_EQ(::symlink("mine.txt", at(symlink).c_str()), 0);
  kept.insert({"mine.txt", symlink});
  if (root) {
    ASSERT_EQ(::chown(at(foreign).c_str(), kNobody, kNobody), 0);
  }
  const int lock = ::open(at(locked).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);  // a writer on another host, whose id means nothing here
  const std::time_t now = std::time(nullptr);
  const timespec old[2] = {{now - 120, 0}, {now - 120, 0}};
  for (const std::string& n : names_in(dir_)) {
    if (n != young) {
      ASSERT_EQ(::utimensat(AT_FDCWD, at(n).c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << n;
    }
  }

  base::remove_stale_temporaries(dir_, ".t-", now - 60);
  ::close(lock);
  EXPECT_EQ(names_in(dir_), kept);
  EXPECT_EQ(read_whole(at("mine.txt")), "x");
}

}  // namespace
