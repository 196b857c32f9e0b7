#include "base/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/ascii.h"

namespace base {

namespace {

constexpr int kMaxLinks = 40;     // as the kernel's own limit on a chain of symlinks
constexpr int kMaxTries = 100;    // temporary names tried before giving up
constexpr int kRandomLength = 6;  // letters and digits after the temporary's prefix

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows path's symlinks to the name a write would reach (which need not exist). 0 or the errno.
int follow_links(std::string& path) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) == target.size()) return ENAMETOOLONG;  // changed under us
    target.resize(static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : directory_of(path) + "/" + target;
  }
  return ELOOP;
}

void flush_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A new temporary beside path, named prefix, this process's id, '-' and six letters or digits, and locked
// (flock) while this process writes it: so a later sweep can tell a killed write's leftover from a running
// write and from a file of someone else's. Created once, mode 0600 until the caller sets it. fd, or -1
// with errno.
int create_temporary(const std::string& dir, const std::string& prefix, std::string& name) {
  const std::string marked = prefix + std::to_string(::getpid()) + "-";
  for (int i = 0; i < kMaxTries; ++i) {
    name = dir + "/" + marked + random_suffix(i);
    int fd = create_new(name, 0600);
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);  // a file system without locks: the id still tells
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The process id in a temporary's name after its prefix (create_temporary), or 0 when the name has not
// that shape: digits without a leading zero, '-', six letters or digits, nothing more.
pid_t marked_process(std::string_view rest) {
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || rest[0] == '0') return 0;
  const std::string_view digits = rest.substr(0, dash), random = rest.substr(dash + 1);
  if (random.size() != static_cast<std::size_t>(kRandomLength) ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return con::is_digit(c); }) ||
      !std::all_of(random.begin(), random.end(),
                   [](char c) { return con::is_letter(c) || con::is_digit(c); }))
    return 0;
  pid_t pid = 0;
  for (char c : digits) pid = pid * 10 + (c - '0');
  return pid;
}

// True when the regular file `name` in dir (as st shows it) is held by no writer: nobody holds its lock.
bool unlocked(int dir, const char* name, const struct stat& st) {
  int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat now {};
  const bool free = ::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
                    ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// The write that puts bytes through fd and, when flush, onto the disk; fd closed in every case.
int write_and_close(int fd, std::string_view bytes, bool flush, Writer write) {
  int error = write(fd, bytes);
  if (error != 0) {
    ::close(fd);
    return error;
  }
  if (flush) return sync_close(fd);
  return ::close(fd) == 0 ? 0 : errno;
}

// The room a rewrite in place needs: the file system's free blocks and the process's file size limit.
int room_for(int fd, std::size_t size) {
  struct statvfs fs {};
  if (::fstatvfs(fd, &fs) != 0) return errno;
  if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < size) return ENOSPC;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
    return EFBIG;
  return 0;
}

WriteResult rewrite_in_place(const std::string& path, const struct stat& old, std::string_view bytes,
                             const ReplaceOptions& options) {
  WriteResult r;
  r.in_place = true;
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    r.error = errno;
    return r;
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) {
    r.error = errno;
  } else if (now.st_dev != old.st_dev || now.st_ino != old.st_ino) {
    r.error = EAGAIN;  // another file was put in its place meanwhile: leave it alone
  } else {
    r.error = room_for(fd, bytes.size());
  }
  if (r.error == 0 && ::ftruncate(fd, 0) != 0) r.error = errno;
  if (r.error != 0) {
    ::close(fd);
    return r;
  }
  r.error = write_and_close(fd, bytes, options.flush, options.write);
  r.cut = r.error != 0;
  return r;
}

// An existing file that is no regular file (a device, a FIFO) takes the bytes as a shell's `>` gives
// them. *regular is set when a regular file turned up there instead (then nothing is written).
WriteResult write_to_special(const std::string& path, std::string_view bytes, Writer write, bool* regular) {
  WriteResult r;
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    r.error = errno;
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.error = errno;
  } else if (S_ISREG(st.st_mode)) {
    *regular = true;
  } else {
    r.error = write(fd, bytes);
  }
  if (::close(fd) != 0 && r.error == 0 && !*regular) r.error = errno;
  return r;
}

}  // namespace

std::string WriteResult::reason() const {
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      return EIO;  // a write that takes nothing would take nothing forever
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd pf{fd, POLLOUT, 0};
      if (::poll(&pf, 1, -1) < 0 && errno != EINTR) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

std::string random_suffix(int attempt) {
  constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kRandomLength];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // No entropy to be had: the process id and the attempt still make names that differ.
    for (int k = 0; k < kRandomLength; ++k)
      random[k] = static_cast<unsigned char>((::getpid() >> (4 * k)) + attempt);
  }
  std::string out;
  for (unsigned char r : random) out += kChars[r % (sizeof kChars - 1)];
  return out;
}

mode_t usual_mode(mode_t base_mode) {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return base_mode & ~mask;
}

int create_new(const std::string& path, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // The mode exactly as asked, the umask not applied; a file system without modes keeps 0600 or less.
  ::fchmod(fd, mode & 07777);
  return fd;
}

int sync_close(int fd) {
  int error = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

WriteResult write_new_file(const std::string& path, std::string_view bytes, mode_t mode, bool flush,
                           Writer write) {
  WriteResult r;
  int fd = create_new(path, mode);
  if (fd < 0) {
    r.error = errno;
    return r;
  }
  r.error = write_and_close(fd, bytes, flush, write);
  if (r.error != 0) {
    ::unlink(path.c_str());
    return r;
  }
  if (flush) flush_directory(directory_of(path));
  return r;
}

WriteResult replace_file(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
  WriteResult r;
  std::string target = path;
  if ((r.error = follow_links(target)) != 0) return r;

  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    r.error = errno;
    return r;
  }
  if (exists && S_ISDIR(old.st_mode)) {
    r.error = EISDIR;
    return r;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    bool regular = false;
    r = write_to_special(target, bytes, options.write, &regular);
    if (!regular) return r;
    if (::lstat(target.c_str(), &old) != 0) {
      r.error = errno;
      return r;
    }
  }

  const std::string dir = directory_of(target);
  const std::string prefix =
      options.temporary_prefix.empty() ? "." + base_name(target) + ".saving-" : options.temporary_prefix;
  std::string temporary;
  int fd = create_temporary(dir, prefix, temporary);
  if (fd < 0) {
    const bool no_room = errno == EACCES || errno == EPERM;
    if (no_room && exists && options.in_place_when_no_room)
      return rewrite_in_place(target, old, bytes, options);
    r.error = errno;
    return r;
  }
  if (exists) {
    // The owner and group first: a change of owner clears the set-id bits that the mode then puts back.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Not this process's to give away: the file becomes its own, as any new file would.
    }
    ::fchmod(fd, old.st_mode & 07777);  // a file system without modes keeps the temporary's 0600
  } else {
    ::fchmod(fd, options.new_mode & 07777);
  }
  r.error = write_and_close(fd, bytes, options.flush, options.write);
  if (r.error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) r.error = errno;
  if (r.error != 0) {
    ::unlink(temporary.c_str());
    return r;
  }
  if (options.flush) flush_directory(dir);
  return r;
}

void remove_stale_temporaries(const std::string& dir, std::string_view prefix, std::time_t older_than) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.substr(0, prefix.size()) != prefix) continue;
    const pid_t writer = marked_process(n.substr(prefix.size()));
    // The writer's process must be gone: a living one (or one of another user, EPERM) may be writing.
    if (writer <= 0 || writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != me || st.st_nlink != 1 || st.st_mtime >= older_than)
      continue;
    // A writer in another process namespace or on another host has an id that says nothing here: its
    // lock tells.
    if (unlocked(::dirfd(d), e->d_name, st)) ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace base
