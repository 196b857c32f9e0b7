#include "logbook/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace logbook {

namespace {
long g_write_budget = -1;  // bytes write_all may still write before the seam fails it; -1 for no limit
bool g_fail_once = false;  // the seam fails one call only
}  // namespace

bool read_file(const char* path, std::string* bytes, timespec* changed) {
  bytes->clear();
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    ok = false;
    errno = EISDIR;
  }
  if (ok && changed != nullptr) *changed = st.st_mtim;
  if (ok) {
    // One read for the whole file as fstat sizes it.
    auto want = static_cast<std::size_t>(st.st_size);
    bytes->resize(want);
    std::size_t got = 0;
    while (got < want) {
      ssize_t r = ::read(fd, bytes->data() + got, want - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) ok = false;
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    bytes->resize(ok ? got : 0);
  }
  int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

void fail_writes_after(long bytes, bool once) {
  g_write_budget = bytes;
  g_fail_once = once;
}

bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    std::size_t chunk = n;
    bool full = false;
    if (g_write_budget >= 0 && chunk > static_cast<std::size_t>(g_write_budget)) {
      chunk = static_cast<std::size_t>(g_write_budget);
      full = true;
    }
    if (chunk == 0 && full) {
      if (g_fail_once) g_write_budget = -1;
      errno = ENOSPC;
      return false;
    }
    ssize_t w = ::write(fd, data, chunk);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (g_write_budget >= 0) g_write_budget -= w;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool sync_close(int fd) {
  bool ok = ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = err;
  return ok;
}

}  // namespace logbook
