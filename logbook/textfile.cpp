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

// Drops every CR and ends the data at the first 0x1A.
void translate_in(std::string& s) {
  if (auto z = s.find('\x1A'); z != std::string::npos) s.resize(z);
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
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

bool TextReader::open(const char* path) {
  data_.clear();
  pos_ = 0;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    // One read for the whole file; the loop only matters when the file grows under us.
    std::string raw(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
      if (got == raw.size()) raw.resize(raw.size() * 2);
      ssize_t r = ::read(fd, raw.data() + got, raw.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) ok = false;
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    raw.resize(got);
    if (ok) {
      translate_in(raw);
      data_ = std::move(raw);
    }
  }
  ::close(fd);
  return ok;
}

void TextReader::assign(std::string_view raw) {
  data_.assign(raw);
  pos_ = 0;
  translate_in(data_);
}

std::size_t TextReader::read(void* dest, std::size_t n) {
  std::size_t k = std::min(n, data_.size() - pos_);
  std::memcpy(dest, data_.data() + pos_, k);
  pos_ += k;
  return k;
}

std::size_t TextReader::gets(char* dest, std::size_t size) {
  if (size == 0 || at_end()) return 0;
  std::size_t room = std::min(size - 1, data_.size() - pos_);
  const char* p = data_.data() + pos_;
  if (const void* lf = std::memchr(p, '\n', room))
    room = static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1;
  std::memcpy(dest, p, room);
  dest[room] = '\0';
  pos_ += room;
  return room;
}

bool TextReader::line(std::string_view* out) {
  if (at_end()) return false;
  const char* p = data_.data() + pos_;
  std::size_t left = data_.size() - pos_;
  const void* lf = std::memchr(p, '\n', left);
  std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : left;
  *out = std::string_view(p, len);
  pos_ += lf ? len + 1 : len;
  return true;
}

}  // namespace logbook
