#include "logbook/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_write.h"
#include "logfile/report.h"

namespace logbook {

namespace {
long g_write_budget = -1;  // bytes write_all may still write before the seam fails it; -1 for no limit
bool g_fail_once = false;  // the seam fails one call only
}  // namespace

bool read_file(const char* path, std::string* bytes, timespec* changed, ReadRefusal* refusal) {
  bytes->clear();
  ReadRefusal ignored;
  ReadRefusal& why = refusal != nullptr ? *refusal : ignored;
  why = {};
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    ok = false;
    why.not_regular = !S_ISDIR(st.st_mode);
    errno = why.not_regular ? EINVAL : EISDIR;
  } else if (ok && static_cast<unsigned long long>(st.st_size) > logfile::kMaxFileBytes) {
    ok = false;
    why.too_large = true;
    why.size = static_cast<long long>(st.st_size);
    errno = EFBIG;
  }
  if (ok && changed != nullptr) *changed = st.st_mtim;
  if (ok) {
    // One read for the whole file as fstat sizes it; a file that grows meanwhile is read that far.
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
  std::string_view bytes(data, n);
  if (g_write_budget >= 0 && n > static_cast<std::size_t>(g_write_budget)) {
    // The seam's full disk: what still fits is written, then the write fails as ENOSPC.
    int error = base::write_all(fd, bytes.substr(0, static_cast<std::size_t>(g_write_budget)));
    g_write_budget = g_fail_once ? -1 : 0;
    errno = error != 0 ? error : ENOSPC;
    return false;
  }
  if (int error = base::write_all(fd, bytes); error != 0) {
    errno = error;
    return false;
  }
  if (g_write_budget >= 0) g_write_budget -= static_cast<long>(n);
  return true;
}

int write_bytes(int fd, std::string_view bytes) {
  return write_all(fd, bytes.data(), bytes.size()) ? 0 : errno;
}

}  // namespace logbook
