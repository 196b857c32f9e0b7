#include "report/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_write.h"

namespace report {

std::string write_file_replacing(const std::string& path, std::string_view bytes, bool flush) {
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
