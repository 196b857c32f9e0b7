#include "report/judge/results_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/file_write.h"
#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/judge/reverse_log.h"
#include "report/output_file.h"

namespace report::judge {

namespace {

constexpr std::string_view kStagingMark = ".judge-new-";  // "." NAME ".judge-new-XXXXXX": a set being built
constexpr std::string_view kOldMark = ".judge-old-";      // an old set moved aside by the two-rename swap
constexpr std::string_view kKeptMark = ".judge-kept-";    // an old set kept for a file of the user's in it
// Where a file system has no RENAME_EXCHANGE, the results directory becomes a symbolic link to a set of the
// judge's, "." NAME ".judge-set-XXXXXX" beside it, and each run replaces the link in one rename; a new
// link is made as "." NAME ".judge-link-XXXXXX" first.
constexpr std::string_view kSetMark = ".judge-set-";
constexpr std::string_view kLinkMark = ".judge-link-";
constexpr int kLeftoverAge = 60;  // seconds before a staging directory is a leftover
// A run builds its set beside the results directory, never in it: a name such as ".logbook-report-backup"
// or ".ubn-drafts" in it is the user's, however much it looks like a temporary.

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string reason(int error) {
  return std::strerror(error);
}

// Removes the directory `name` in dirfd and everything in it, never following a symbolic link. Returns 0 or
// the first errno met.
int remove_tree(int dirfd, const std::string& name) {
  int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    int e = errno;
    ::close(fd);
    return e;
  }
  int error = 0;
  while (dirent* e = ::readdir(dir)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    bool is_dir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st {};
      is_dir = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    int r = is_dir ? remove_tree(fd, e->d_name) : (::unlinkat(fd, e->d_name, 0) == 0 ? 0 : errno);
    if (r != 0 && error == 0) error = r;
  }
  ::closedir(dir);
  if (::unlinkat(dirfd, name.c_str(), AT_REMOVEDIR) != 0 && error == 0) error = errno;
  return error;
}

// Makes a new directory in dirfd named prefix + six random characters, with the mode a new directory gets.
// Returns its name, or "" with errno set.
std::string new_directory(int dirfd, const std::string& prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + base::random_suffix(attempt);
    if (::mkdirat(dirfd, name.c_str(), 0777) == 0) return name;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// Renames `from` to `to` in dirfd where nothing stands at `to`. Returns 0 or errno.
int put_in_place(int dirfd, const std::string& from, const std::string& to) {
  int r = ::renameat2(dirfd, from.c_str(), dirfd, to.c_str(), RENAME_NOREPLACE);
  if (r != 0 && errno == EINVAL) r = ::renameat(dirfd, from.c_str(), dirfd, to.c_str());
  return r == 0 ? 0 : errno;
}

// The directory path `path` names, followed through symbolic links; "" when it cannot be resolved.
std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// prefix and the six letters or digits of base::random_suffix, nothing more.
bool temporary_name(std::string_view name, std::string_view prefix) {
  if (!starts_with(name, prefix) || name.size() != prefix.size() + 6) return false;
  for (char c : name.substr(prefix.size()))
    if (!alnum(c)) return false;
  return true;
}

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// A name the judge gives a file in ubn/: NOT-SUBMITTED.txt, or a call sign's ubn_file_name (capitals,
// digits and %XX for any other byte) and ".txt".
bool ubn_name(std::string_view name) {
  if (name == kReverseLogFile) return true;
  if (!ends_with(name, ".txt") || name.size() == 4) return false;
  std::string_view stem = name.substr(0, name.size() - 4);
  for (std::size_t i = 0; i < stem.size(); ++i) {
    char c = stem[i];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) continue;
    if (c == '%' && i + 2 < stem.size() && hex_digit(stem[i + 1]) && hex_digit(stem[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

bool regular(const dirent& e, int dirfd) {
  if (e.d_type == DT_REG) return true;
  if (e.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(dirfd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool directory(const dirent& e, int dirfd) {
  if (e.d_type == DT_DIR) return true;
  if (e.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(dirfd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// The first name in the directory `name` of dirfd (a ubn/ directory) that is not a report the judge writes
// there, as "NAME/ENTRY"; "NAME" when it cannot be read; "" when it holds nothing else.
std::string first_foreign_in_ubn(int dirfd, const std::string& name) {
  int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* u = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (u == nullptr) {
    if (fd >= 0) ::close(fd);
    return name;
  }
  std::string foreign;
  while (dirent* f = ::readdir(u)) {
    std::string_view fn = f->d_name;
    if (fn == "." || fn == "..") continue;
    if (!ubn_name(fn) || !regular(*f, fd)) {
      foreign = name + "/" + std::string(fn);
      break;
    }
  }
  ::closedir(u);
  return foreign;
}

// The first name in the directory dirfd that the judge does not write there ("notes.txt", "ubn/draft.txt"),
// or "" when it holds nothing else. Takes dirfd over (closes it).
std::string first_foreign(int dirfd) {
  DIR* dir = ::fdopendir(dirfd);
  if (dir == nullptr) {
    ::close(dirfd);
    return ".";
  }
  std::string foreign;
  while (dirent* e = ::readdir(dir)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    const int fd = ::dirfd(dir);
    if (n == "results.txt" || n == "results.csv" || n == "results.html") {
      if (!regular(*e, fd)) foreign = n;
    } else if (n == "ubn") {
      foreign = directory(*e, fd) ? first_foreign_in_ubn(fd, std::string(n)) : std::string(n);
    } else {
      foreign = n;
    }
    if (!foreign.empty()) break;
  }
  ::closedir(dir);
  return foreign;
}

// Whether the directory `name` in dirfd holds nothing but the judge's results.
bool only_results(int dirfd, const std::string& name) {
  int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd >= 0 && first_foreign(fd).empty();
}

}  // namespace

bool is_result_name(std::string_view name) {
  return name == "results.txt" || name == "results.csv" || name == "results.html" || name == "ubn";
}

std::string ResultsSet::failed(const std::string& what, int error) const {
  if (error == ENAMETOOLONG)
    return base::shown_name(target_) + ": its full path is longer than the system takes (" +
           std::to_string(PATH_MAX) +
           " bytes); run the judge from a directory less deep, or give --out a shorter absolute path";
  if (error == EBUSY)
    return base::shown_name(what) +
           ": in use by the system, such as a mount point (Device or resource busy); the results directory "
           "is "
           "replaced whole, so give a directory in it";
  return base::shown_name(what) + ": " + reason(error);
}

std::string ResultsSet::begin(const std::string& out, ResultsSet& set, SwapOptions options) {
  namespace fs = std::filesystem;
  set.options_ = std::move(options);
  std::string target = out;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  set.target_ = target;
  const std::string shown = base::shown_name(target);
  if (target.empty()) return _("the results directory is an empty name");

  struct stat st {};
  std::string canonical;
  const std::string leaf_name = fs::path(target).filename().string();
  struct stat link_st {};
  if (::lstat(target.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
    // The judge's own link to its set: the link is the results directory, replaced as a whole.
    char buf[PATH_MAX];
    ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
    std::string to = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    if (temporary_name(to, "." + leaf_name + std::string(kSetMark)) && ::stat(target.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode)) {
      fs::path p(target);
      std::string parent = p.has_parent_path() ? p.parent_path().string() : ".";
      std::string dir = resolved(parent);
      if (dir.empty()) return set.failed(parent, errno);
      canonical = (dir == "/" ? "" : dir) + "/" + leaf_name;
      set.linked_set_ = to;
      set.had_old_ = true;
    }
  }
  if (!set.linked_set_.empty()) {
    // canonical is the link's own path
  } else if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return shown + ": " + _("not a directory");
    canonical = resolved(target);
    if (canonical.empty()) return set.failed(target, errno);
    if (canonical == "/") return shown + ": " + _("the root directory cannot be a results directory");
    set.had_old_ = true;
  } else if (errno == ENOENT) {
    if (::lstat(target.c_str(), &st) == 0) return shown + ": " + _("a symbolic link to nothing");
    fs::path p(target);
    std::string leaf = p.filename().string();
    if (leaf == "." || leaf == "..") return shown + ": " + _("not a directory");
    std::string parent = p.has_parent_path() ? p.parent_path().string() : ".";
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return base::shown_name(parent) + ": " + ec.message();
    std::string dir = resolved(parent);
    if (dir.empty()) return set.failed(parent, errno);
    canonical = (dir == "/" ? "" : dir) + "/" + leaf;
  } else {
    return set.failed(target, errno);
  }
  std::size_t slash = canonical.rfind('/');
  set.parent_ = slash == 0 ? "/" : canonical.substr(0, slash);
  set.name_ = canonical.substr(slash + 1);

  set.parent_fd_ = ::open(set.parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (set.parent_fd_ < 0) return set.failed(set.parent_, errno);
  if (set.had_old_) {
    // A mount point cannot be swapped: said before anything is built.
    struct stat parent_st {
    }, out_st{};
    if (::fstat(set.parent_fd_, &parent_st) == 0 &&
        ::fstatat(set.parent_fd_, set.old_name().c_str(), &out_st, AT_SYMLINK_NOFOLLOW) == 0 &&
        parent_st.st_dev != out_st.st_dev)
      return shown +
             ": a mount point; the results directory is replaced whole, so give a directory in it, such as " +
             shown + "/results";
  }

  // Staging directories of this results directory that earlier runs left: this user's, over a minute old.
  const std::string staging_prefix = "." + set.name_ + std::string(kStagingMark);
  const std::string old_prefix = "." + set.name_ + std::string(kOldMark);
  const std::string set_prefix = "." + set.name_ + std::string(kSetMark);
  const std::string link_prefix = "." + set.name_ + std::string(kLinkMark);
  if (int fd = ::dup(set.parent_fd_); fd >= 0) {
    std::vector<std::string> leftovers;
    if (DIR* dir = ::fdopendir(fd)) {
      while (dirent* e = ::readdir(dir)) {
        std::string_view n = e->d_name;
        // The prefix and the six characters new_directory gives, nothing more: never another directory's.
        if (temporary_name(n, staging_prefix) || temporary_name(n, old_prefix) ||
            (temporary_name(n, set_prefix) && n != set.linked_set_) || temporary_name(n, link_prefix))
          leftovers.emplace_back(n);
      }
      ::closedir(dir);
    } else {
      ::close(fd);
    }
    const std::time_t now = std::time(nullptr);
    for (const std::string& n : leftovers) {
      struct stat ls {};
      if (::fstatat(set.parent_fd_, n.c_str(), &ls, AT_SYMLINK_NOFOLLOW) != 0 || ls.st_uid != ::geteuid())
        continue;
      if (S_ISLNK(ls.st_mode)) {  // a new link that a stopped run did not put in place
        if (temporary_name(n, link_prefix) && now - ls.st_mtime >= kLeftoverAge)
          ::unlinkat(set.parent_fd_, n.c_str(), 0);
        continue;
      }
      if (!S_ISDIR(ls.st_mode) || temporary_name(n, link_prefix)) continue;
      // An old set that a stopped run had moved aside, with nothing in its place: it goes back at once.
      if (!set.had_old_ && starts_with(n, old_prefix) && put_in_place(set.parent_fd_, n, set.name_) == 0) {
        set.had_old_ = true;
        continue;
      }
      // A staging directory goes only once it is a minute old, and only when it holds nothing but results.
      if (now - ls.st_mtime >= kLeftoverAge && only_results(set.parent_fd_, n))
        remove_tree(set.parent_fd_, n);
    }
  }

  if (set.had_old_) {
    // Nothing of the user's may stand in the results directory: the swap would take it away.
    int fd =
        ::openat(set.parent_fd_, set.old_name().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return set.failed(target, errno);
    struct stat dir_st {};
    ::fstat(fd, &dir_st);
    set.keep_.dir_mode = dir_st.st_mode & 07777;
    set.keep_.uid = dir_st.st_uid;
    set.keep_.gid = dir_st.st_gid;
    set.keep_.chown = ::geteuid() == 0 && (dir_st.st_uid != 0 || dir_st.st_gid != ::getegid());
    struct stat txt {};
    if (::fstatat(fd, "results.txt", &txt, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(txt.st_mode))
      set.keep_.file_mode = txt.st_mode & 07777;
    std::string foreign = first_foreign(fd);
    if (!foreign.empty())
      return shown + ": " +
             base::format(
                 _("holds %s, which the judge did not write; the results directory is replaced whole, "
                   "so give one of its own (a new name, or the results of an earlier run)"),
                 base::shown_name(foreign).c_str());
  }

  const std::string in_use = set.linked_set_.empty() ? canonical : set.parent_ + "/" + set.linked_set_;
  if (std::string cwd = resolved("."); cwd == in_use || starts_with(cwd, in_use + "/"))
    return shown + ": " +
           _("the current directory is in it; the results directory is replaced whole, so give one that "
             "holds no "
             "directory in use");
  set.staging_ = new_directory(set.parent_fd_, staging_prefix);
  if (set.staging_.empty()) return set.failed(set.parent_, errno);
  set.staging_fd_ =
      ::openat(set.parent_fd_, set.staging_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (set.staging_fd_ < 0) return set.failed(set.parent_ + "/" + set.staging_, errno);
  if (set.had_old_) {
    // The new set takes the old one's mode, and its owner where root replaces another user's results.
    struct stat now {};
    ::fstat(set.staging_fd_, &now);
    if ((now.st_mode & 07777) != set.keep_.dir_mode && ::fchmod(set.staging_fd_, set.keep_.dir_mode) != 0)
      return set.failed(target, errno);
    if (set.keep_.chown && ::fchown(set.staging_fd_, set.keep_.uid, set.keep_.gid) != 0)
      return set.failed(target, errno);
  }
  return {};
}

std::string ResultsSet::old_name() const {
  return linked_set_.empty() ? name_ : linked_set_;
}

int ResultsSet::link_in(std::string& old) {
  auto step = [&](std::string_view what) {
    if (options_.before_step) options_.before_step(what);
  };
  old.clear();
  // The new set under a name of its own, and a link to it beside the results.
  std::string set_name = new_directory(parent_fd_, "." + name_ + std::string(kSetMark));
  if (set_name.empty()) return errno;
  if (::renameat(parent_fd_, staging_.c_str(), parent_fd_, set_name.c_str()) != 0) {
    int e = errno;
    ::unlinkat(parent_fd_, set_name.c_str(), AT_REMOVEDIR);
    return e;
  }
  staging_ = set_name;  // discard() removes it from here on
  std::string link;
  for (int attempt = 0; attempt < 100 && link.empty(); ++attempt) {
    std::string name = "." + name_ + std::string(kLinkMark) + base::random_suffix(attempt);
    if (::symlinkat(set_name.c_str(), parent_fd_, name.c_str()) == 0)
      link = name;
    else if (errno != EEXIST)
      break;
  }
  if (link.empty()) {
    // No links on this file system: the set goes back to being the staging directory of two renames.
    return 0;
  }
  if (linked_set_.empty()) {
    // A directory stands at the results' name: it moves aside first (a run stopped here has it put back).
    std::string aside = new_directory(parent_fd_, "." + name_ + std::string(kOldMark));
    if (aside.empty()) {
      int e = errno;
      ::unlinkat(parent_fd_, link.c_str(), 0);
      return e;
    }
    step("rename old");
    if (::renameat(parent_fd_, name_.c_str(), parent_fd_, aside.c_str()) != 0) {
      int e = errno;
      ::unlinkat(parent_fd_, aside.c_str(), AT_REMOVEDIR);
      ::unlinkat(parent_fd_, link.c_str(), 0);
      return e;
    }
    step("rename new");
    if (::renameat(parent_fd_, link.c_str(), parent_fd_, name_.c_str()) != 0) {
      int e = errno;
      ::renameat(parent_fd_, aside.c_str(), parent_fd_, name_.c_str());
      ::unlinkat(parent_fd_, link.c_str(), 0);
      return e;
    }
    old = aside;
  } else {
    // The link is replaced in one step: the old set stays reachable until the new one is in.
    step("rename new");
    if (::renameat(parent_fd_, link.c_str(), parent_fd_, name_.c_str()) != 0) {
      int e = errno;
      ::unlinkat(parent_fd_, link.c_str(), 0);
      return e;
    }
    old = linked_set_;
  }
  staging_ = set_name;
  return 0;
}

ResultsSet::~ResultsSet() {
  discard();
  if (parent_fd_ >= 0) ::close(parent_fd_);
}

void ResultsSet::discard() {
  for (auto& [name, fd] : subdirs_) ::close(fd);
  subdirs_.clear();
  if (staging_fd_ >= 0) ::close(staging_fd_);
  staging_fd_ = -1;
  if (!staging_.empty()) remove_tree(parent_fd_, staging_);
  staging_.clear();
}

int ResultsSet::directory_fd(const std::string& name) const {
  for (const auto& [n, fd] : subdirs_)
    if (n == name) return fd;
  return -1;
}

std::string ResultsSet::make_directory(const std::string& name) {
  if (::mkdirat(staging_fd_, name.c_str(), 0777) != 0) return failed(target_ + "/" + name, errno);
  int fd = ::openat(staging_fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return failed(target_ + "/" + name, errno);
  subdirs_.emplace_back(name, fd);
  if (had_old_) {
    struct stat st {};
    ::fstat(fd, &st);
    if ((st.st_mode & 07777) != keep_.dir_mode && ::fchmod(fd, keep_.dir_mode) != 0)
      return failed(target_ + "/" + name, errno);
    if (keep_.chown && ::fchown(fd, keep_.uid, keep_.gid) != 0) return failed(target_ + "/" + name, errno);
  }
  return {};
}

std::string ResultsSet::write(const std::string& name, std::string_view bytes) {
  std::size_t slash = name.find('/');
  int dir = slash == std::string::npos ? staging_fd_ : directory_fd(name.substr(0, slash));
  std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  if (dir < 0) return reason(ENOENT);
  int fd = ::openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return reason(errno);
  const int written = base::write_all(fd, bytes);
  std::string error = written == 0 ? std::string() : reason(written);
  if (error.empty() && keep_.file_mode && !default_checked_) {
    // Only when the mode a new file gets is not the old results' does each file need its own chmod.
    struct stat st {};
    default_checked_ = true;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) == *keep_.file_mode) keep_.file_mode.reset();
  }
  if (error.empty() && keep_.file_mode && ::fchmod(fd, *keep_.file_mode) != 0) error = reason(errno);
  if (error.empty() && keep_.chown && ::fchown(fd, keep_.uid, keep_.gid) != 0) error = reason(errno);
  if (::close(fd) != 0 && error.empty()) error = reason(errno);
  return error;
}

std::string ResultsSet::commit() {
  for (auto& [name, fd] : subdirs_) ::close(fd);
  subdirs_.clear();
  ::close(staging_fd_);
  staging_fd_ = -1;
  // The new set reaches the disk before it takes the old one's place.
  if (std::string why = flush_file_system(parent_); !why.empty()) {
    discard();
    return base::shown_name(target_) + ": " + why;
  }
  auto step = [&](std::string_view what) {
    if (options_.before_step) options_.before_step(what);
  };
  const char* staging = staging_.c_str();  // until link_in renames it
  const char* name = name_.c_str();
  if (!had_old_) {
    step("rename new");
    if (int e = put_in_place(parent_fd_, staging_, name_); e != 0) {
      discard();
      return failed(target_, e);
    }
    staging_.clear();
    ::fsync(parent_fd_);
    return {};
  }
  std::string old = staging_;  // after the exchange the staging name holds the old set
  int r = -1;
  errno = EINVAL;
  if (options_.exchange && linked_set_.empty()) {
    step("exchange");
    r = ::renameat2(parent_fd_, staging, parent_fd_, name, RENAME_EXCHANGE);
  }
  if (r != 0 && errno == EINVAL) {
    // No exchange on this file system (or the results are already the judge's link): the new set takes a
    // name of its own beside the old one, and a link to it replaces the results directory in one rename.
    std::string linked;
    if (int e = link_in(linked); e != 0) {
      discard();
      return failed(target_, e);
    }
    if (!linked.empty()) {
      old = linked;
      r = 0;
    } else {
      // No symbolic links here either: the old set moves aside under a name of its own, kept until the new
      // one stands in its place (a run stopped between puts it back at its start).
      old = new_directory(parent_fd_, "." + name_ + std::string(kOldMark));
      if (old.empty()) {
        int e = errno;
        discard();
        return failed(parent_, e);
      }
      step("rename old");
      if (::renameat(parent_fd_, name, parent_fd_, old.c_str()) != 0) {
        int e = errno;
        ::unlinkat(parent_fd_, old.c_str(), AT_REMOVEDIR);
        discard();
        return failed(target_, e);
      }
      step("rename new");
      if (::renameat(parent_fd_, staging_.c_str(), parent_fd_, name) != 0) {
        int e = errno;
        ::renameat(parent_fd_, old.c_str(), parent_fd_, name);
        discard();
        return failed(target_, e);
      }
      r = 0;
    }
  }
  if (r != 0) {
    int e = errno;
    discard();
    return failed(target_, e);
  }
  staging_.clear();
  ::fsync(parent_fd_);
  step("remove old");
  // A file the user put into the results directory while this run was building stays, with the old set,
  // under the name it now has.
  int fd = ::openat(parent_fd_, old.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (std::string foreign = fd >= 0 ? first_foreign(fd) : std::string(); !foreign.empty()) {
    // Under a name that no later run takes for a leftover of its own.
    std::string kept = new_directory(parent_fd_, "." + name_ + std::string(kKeptMark));
    if (!kept.empty() && ::renameat(parent_fd_, old.c_str(), parent_fd_, kept.c_str()) == 0) {
      old = kept;
    } else if (!kept.empty()) {
      ::unlinkat(parent_fd_, kept.c_str(), AT_REMOVEDIR);
    }
    kept_aside_ = parent_ + "/" + old;
    return {};
  }
  remove_tree(parent_fd_, old);  // what is left of it, a later run removes
  return {};
}

}  // namespace report::judge
