// The session's hold on its log file: the bytes last loaded or saved, and the lock.
#include "logbook/log_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "logbook/file_io.h"

namespace logbook {

LogGuard g_guard;

namespace {

void unlock() {
  if (g_guard.lock_fd >= 0) ::close(g_guard.lock_fd);  // closing the descriptor lets go of its lock
  g_guard.lock_fd = -1;
}

// Opens `file` without waiting on it (it is a regular file the session just read or wrote) and takes its
// lock without waiting. Returns the descriptor holding the lock, or -1; *elsewhere tells whether another
// process holds it (any other failure, a file system without locks among them, leaves the log unlocked).
int take_lock(const std::string& file, bool* elsewhere) {
  *elsewhere = false;
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return fd;
  *elsewhere = errno == EWOULDBLOCK;
  ::close(fd);
  return -1;
}

bool same_file(int fd, const std::string& file) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::stat(file.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

void guard_release() {
  unlock();
  g_guard.file.clear();
  g_guard.existed = false;
  g_guard.bytes.clear();
  g_guard.read_only = false;
}

bool guard_loaded(const std::string& file, const std::string* bytes) {
  guard_release();
  g_guard.file = file;
  g_guard.existed = bytes != nullptr;
  if (bytes == nullptr) return true;
  g_guard.bytes = *bytes;
  bool elsewhere = false;
  g_guard.lock_fd = take_lock(file, &elsewhere);
  return !elsewhere;
}

void guard_saved(const std::string& file, const std::string& bytes) {
  const bool same_name = file == g_guard.file;
  g_guard.file = file;
  g_guard.existed = true;
  g_guard.bytes = bytes;
  // Rewritten in place, the file is the one whose lock is held already: a second descriptor of this
  // process would find it taken.
  if (same_name && g_guard.lock_fd >= 0 && same_file(g_guard.lock_fd, file)) return;
  unlock();
  bool elsewhere = false;
  g_guard.lock_fd = take_lock(file, &elsewhere);
}

bool guard_changed(const std::string& file) {
  if (g_guard.file.empty()) return false;  // no log loaded or begun: nothing to compare with
  const bool existed = g_guard.existed && file == g_guard.file;
  std::string now;
  ReadRefusal refused;
  if (read_file(file.c_str(), &now, nullptr, &refused)) return !existed || now != g_guard.bytes;
  if (errno == ENOENT || errno == EISDIR || refused.not_regular) return false;
  return true;  // there, a regular file, and not readable: not known to be the one the session had
}

}  // namespace logbook
