#include "logbook/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace logbook {

namespace {
long g_write_budget = -1;  // bytes write_all may still write before the seam fails it; -1 for no limit

// The length of data that ends at its first 0x1A.
std::size_t before_ctrl_z(const char* data, std::size_t n) {
  const void* z = n > 0 ? std::memchr(data, 0x1A, n) : nullptr;
  return z ? static_cast<std::size_t>(static_cast<const char*>(z) - data) : n;
}

}  // namespace

void TextWriter::put(const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  const char* end = p + n;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (lf == nullptr) {
      buf_.append(p, end);
      return;
    }
    buf_.append(p, lf);
    buf_ += "\r\n";
    p = lf + 1;
  }
}

void TextWriter::puts(const char* s, std::size_t max) {
  put(s, strnlen(s, max));
}

void fail_writes_after(long bytes) {
  g_write_budget = bytes;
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

void TextReader::reserve(std::size_t n) {
  if (n > capacity_) {
    buf_.reset(new char[n]);  // no fill: every byte used is read into it first
    capacity_ = n;
  }
}

bool TextReader::open(const char* path) {
  size_ = pos_ = 0;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    ok = false;
    errno = EISDIR;
  }
  if (ok) {
    // One read for the whole file as fstat sizes it.
    auto want = static_cast<std::size_t>(st.st_size);
    reserve(want);
    std::size_t got = 0;
    while (got < want) {
      ssize_t r = ::read(fd, buf_.get() + got, want - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) ok = false;
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    size_ = ok ? before_ctrl_z(buf_.get(), got) : 0;
  }
  int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

void TextReader::assign(std::string_view raw) {
  reserve(raw.size());
  if (!raw.empty()) std::memcpy(buf_.get(), raw.data(), raw.size());
  size_ = before_ctrl_z(buf_.get(), raw.size());
  pos_ = 0;
}

bool TextReader::at_end() const {
  for (std::size_t i = pos_; i < size_; ++i)
    if (buf_[i] != '\r') return false;
  return true;
}

std::size_t TextReader::read(void* dest, std::size_t n) {
  char* d = static_cast<char*>(dest);
  std::size_t got = 0;
  while (got < n && pos_ < size_) {
    const char* p = buf_.get() + pos_;
    std::size_t span = std::min(n - got, size_ - pos_);
    const void* cr = std::memchr(p, '\r', span);
    std::size_t k = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - p) : span;
    std::memcpy(d + got, p, k);
    got += k;
    pos_ += cr ? k + 1 : k;
  }
  return got;
}

std::size_t TextReader::gets(char* dest, std::size_t size) {
  if (size < 2 || at_end()) return 0;
  std::size_t got = 0;
  while (got + 1 < size && pos_ < size_) {
    char ch = buf_[pos_++];
    if (ch == '\r') continue;
    dest[got++] = ch;
    if (ch == '\n') break;
  }
  dest[got] = '\0';
  return got;
}

bool TextReader::line(std::string_view* out) {
  if (at_end()) return false;
  const char* p = buf_.get() + pos_;
  std::size_t left = size_ - pos_;
  const void* lf = std::memchr(p, '\n', left);
  std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : left;
  pos_ += lf ? len + 1 : len;
  const char* cr = static_cast<const char*>(std::memchr(p, '\r', len));
  if (cr == nullptr) {
    *out = std::string_view(p, len);
  } else if (cr == p + len - 1) {  // the usual CR LF end
    *out = std::string_view(p, len - 1);
  } else {
    scratch_.assign(p, len);
    scratch_.erase(std::remove(scratch_.begin(), scratch_.end(), '\r'), scratch_.end());
    *out = scratch_;
  }
  return true;
}

}  // namespace logbook
