#include "logbook/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "base/ascii.h"
#include "logbook/file_io.h"

namespace logbook {

namespace {

constexpr char kSaving[] = ".saving-";
constexpr std::size_t kRandomLen = 6;     // the XXXXXX that mkostemp fills
constexpr std::time_t kLeftoverAge = 60;  // seconds after which a temporary is no running save's

bool may_write(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The permissions a new file of the log gets: the old file's, or the usual ones under the umask.
mode_t file_mode(const struct stat* old) {
  if (old != nullptr) return old->st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool write_and_close(int fd, const std::string& bytes) {
  if (!write_all(fd, bytes.data(), bytes.size())) {
    ::close(fd);
    return false;
  }
  return sync_close(fd);
}

SaveResult rewrite_in_place(const std::string& name, const std::string& bytes) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return SaveResult::untouched;
  struct statvfs fs;
  if (::fstatvfs(fd, &fs) != 0 || static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < bytes.size() ||
      ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return SaveResult::untouched;
  }
  return write_and_close(fd, bytes) ? SaveResult::saved : SaveResult::cut;
}

}  // namespace

std::string temporary_prefix(const std::string& name) {
  return "." + name + kSaving;
}

SaveResult save_file(const std::string& name, const std::string& bytes) {
  struct stat old;
  const bool exists = ::stat(name.c_str(), &old) == 0;
  if (exists && !may_write(name)) return SaveResult::untouched;

  std::string tmp = temporary_prefix(name) + std::string(kRandomLen, 'X');
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    const bool dir_refused = errno == EACCES || errno == EPERM;
    if (dir_refused && exists && S_ISREG(old.st_mode)) return rewrite_in_place(name, bytes);
    return SaveResult::untouched;
  }
  ::fchmod(fd, file_mode(exists ? &old : nullptr));  // best effort: a file system without modes takes it
  if (!write_and_close(fd, bytes) || ::rename(tmp.c_str(), name.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return SaveResult::untouched;
  }
  // Makes the rename itself durable.
  int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  remove_leftovers(name, std::time(nullptr));
  return SaveResult::saved;
}

void remove_leftovers(const std::string& name, std::time_t now) {
  const std::string prefix = temporary_prefix(name);
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return;
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(dir)) {
    std::string_view n = e->d_name;
    if (n.size() != prefix.size() + kRandomLen || n.substr(0, prefix.size()) != prefix) continue;
    std::string_view random = n.substr(prefix.size());
    if (!std::all_of(random.begin(), random.end(),
                     [](char c) { return con::is_letter(c) || con::is_digit(c); }))
      continue;
    struct stat st;
    if (::lstat(e->d_name, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
        st.st_mtime < now - kLeftoverAge)
      ::unlink(e->d_name);
  }
  ::closedir(dir);
}

}  // namespace logbook
