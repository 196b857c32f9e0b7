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
#include "base/file_write.h"
#include "logbook/file_io.h"

namespace logbook {

namespace {

constexpr char kSaving[] = ".saving-";
constexpr std::time_t kLeftoverAge = 60;  // seconds after which a temporary is no running save's

bool may_write(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

std::string temporary_prefix(const std::string& name) {
  return "." + name + kSaving;
}

SaveResult save_file(const std::string& name, const std::string& bytes) {
  struct stat old;
  const bool exists = ::stat(name.c_str(), &old) == 0;
  // Never a file this user may not write, nor a directory, FIFO or device of that name: the load refused
  // it, and a save must neither wait on it nor write into it.
  if (exists && (!S_ISREG(old.st_mode) || !may_write(name))) return SaveResult::untouched;
  base::ReplaceOptions options;
  options.temporary_prefix = temporary_prefix(name);
  options.write = write_bytes;
  const base::WriteResult r = base::replace_file(name, bytes, options);
  if (!r.ok()) return r.cut ? SaveResult::cut : SaveResult::untouched;
  if (!r.in_place) remove_leftovers(name, std::time(nullptr));
  return SaveResult::saved;
}

void remove_leftovers(const std::string& name, std::time_t now) {
  base::remove_stale_temporaries(".", temporary_prefix(name), now - kLeftoverAge);
}

}  // namespace logbook
