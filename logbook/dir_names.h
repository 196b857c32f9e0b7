// The names in a directory (the current one, or the home directory for recovery files), read for the lookups
// a load makes every time (recovery files, a log file in another letter case): whole blocks of entries at a
// time into a buffer of the reader's own, with no allocation and no more calls than the directory needs.
#pragma once
#include <cstddef>
#include <string_view>

namespace logbook {

class NamesHere {
 public:
  explicit NamesHere(const char* dir = ".");  // opens the directory, the current one unless given
  ~NamesHere();
  NamesHere(const NamesHere&) = delete;
  NamesHere& operator=(const NamesHere&) = delete;

  bool ok() const { return fd_ >= 0; }  // the directory could be opened
  // The next name ("." and ".." among them), NUL-terminated in the reader's buffer until the next call;
  // empty at the end of the directory, or when it cannot be read.
  std::string_view next();

 private:
  int fd_ = -1;
  std::size_t len_ = 0, pos_ = 0;  // bytes of entries in buf_, and where the next one starts
  alignas(8) char buf_[8192];
};

}  // namespace logbook
