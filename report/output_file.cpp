#include "report/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/file_write.h"

namespace report {

namespace {

// The descriptor that path names by its spelling: /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N.
std::optional<int> spelled_descriptor(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    std::string_view digits = std::string_view(path).substr(prefix.size());
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int fd = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      fd = fd * 10 + (c - '0');
    }
    return fd;
  }
  return std::nullopt;
}

std::string real_directory(const std::string& dir) {
  char buf[PATH_MAX];
  return ::realpath(dir.c_str(), buf) ? std::string(buf) : std::string();
}

}  // namespace

std::optional<int> descriptor_named(const std::string& path) {
  if (std::optional<int> fd = spelled_descriptor(path)) return fd;
  // Any other spelling (/dev//stdout, /proc/thread-self/fd/1, a link to /dev/stdout): the links are
  // followed until one stands in this process's own descriptor directory.
  const std::string fd_dirs[] = {real_directory("/proc/self/fd"), real_directory("/proc/thread-self/fd")};
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
    const std::size_t slash = at.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : at.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? at : at.substr(slash + 1);
    if (const std::string real = real_directory(dir); !real.empty())
      for (const std::string& fd_dir : fd_dirs)
        if (!fd_dir.empty() && real == fd_dir)
          if (std::optional<int> fd = spelled_descriptor("/dev/fd/" + leaf)) return fd;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) return std::nullopt;
    const std::string to(target, static_cast<std::size_t>(n));
    at = to[0] == '/' ? to : dir + "/" + to;
  }
  return std::nullopt;
}

std::string write_file_replacing(const std::string& path, std::string_view bytes, bool flush) {
  if (std::optional<int> fd = descriptor_named(path)) {
    std::fflush(nullptr);  // what the program wrote there before comes first
    if (::fcntl(*fd, F_GETFD) < 0) return std::strerror(errno);
    const int error = base::write_all(*fd, bytes);
    return error == 0 ? "" : std::strerror(error);
  }
  base::ReplaceOptions options;
  options.flush = flush;
  options.temporary_prefix = kTemporaryPrefix;
  return base::replace_file(path, bytes, options).reason();
}

void remove_stale_temporaries(const std::string& dir, std::time_t older_than) {
  base::remove_stale_temporaries(dir, kTemporaryPrefix, older_than);
}

std::string flush_file_system(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string error = ::syncfs(fd) == 0 ? "" : std::strerror(errno);
  ::close(fd);
  return error;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace report
