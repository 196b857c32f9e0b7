#include "logbook/dir_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace logbook {

NamesHere::NamesHere(const char* dir) : fd_(::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

NamesHere::~NamesHere() {
  if (fd_ >= 0) ::close(fd_);
}

std::string_view NamesHere::next() {
  for (;;) {
    if (pos_ == len_) {
      if (fd_ < 0) return {};
      ssize_t n = ::getdents64(fd_, buf_, sizeof buf_);
      if (n <= 0) return {};
      len_ = static_cast<std::size_t>(n);
      pos_ = 0;
    }
    const auto* e = reinterpret_cast<const dirent64*>(buf_ + pos_);
    pos_ += e->d_reclen;
    if (e->d_ino != 0) return e->d_name;  // an entry without an inode is a deleted one, as readdir skips
  }
}

}  // namespace logbook
