#include "report/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/file_write.h"

namespace report {

std::optional<int> descriptor_named(const std::string& path) {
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
