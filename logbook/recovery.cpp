// The recovery file: the log as it stood when the terminal went away, beside the log file, never over it
// and never over an earlier recovery file.
#include "logbook/recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "logbook/dir_names.h"
#include "logbook/entry.h"
#include "logbook/file_io.h"
#include "logbook/log_report.h"
#include "logbook/logname.h"
#include "logbook/scramble_key.h"
#include "logfile/codec.h"

namespace logbook {

namespace {

constexpr int kMaxTries = 100;                // recovery files of the same second before giving up
constexpr char kRecovered[] = ".recovered-";  // between the log file's name and the time

// The line keep_unsaved leaves for standard error, written once the terminal is back to normal (the hook
// runs while it still shows the program's screen). A plain buffer: it must outlive static destructors.
char g_message[600];

void print_message() {
  if (g_message[0] != '\0') std::fputs(g_message, stderr);
}

}  // namespace

bool writelog_to(const char* path) {
  // A line that would not read back is written as it stands: the file keeps everything else.
  logfile::Encoded file = logfile::encode(report_of_log(), run_key());
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write_all(fd, file.bytes.data(), file.bytes.size());
  ok = ok ? sync_close(fd) : (::close(fd), false);
  if (!ok) ::unlink(path);
  return ok;
}

std::string recovery_name(const std::string& log_file, std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
  return log_file + kRecovered + stamp;
}

bool write_recovery(const std::string& base, std::string* path) {
  for (int n = 1; n <= kMaxTries; ++n) {
    *path = n == 1 ? base : base + "-" + std::to_string(n);
    // Taking the name with O_EXCL is what keeps an earlier recovery file (or anything else) intact.
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    ::close(fd);
    return writelog_to(path->c_str());  // on failure nothing is left at the name
  }
  return false;
}

Kept keep_unsaved(std::time_t when, std::string* path) {
  if (g_log.count < 1 || g_log.unsaved != 1 || g_log.lines == nullptr || g_entry.call == nullptr)
    return Kept::nothing;
  return write_recovery(recovery_name(save_name(log_name(g_entry.call)), when), path) ? Kept::written
                                                                                      : Kept::failed;
}

std::string newest_recovery(const std::string& log_file, const timespec* after) {
  struct stat st;
  auto later = [](const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
  };
  const std::string prefix = log_file + kRecovered;
  std::string newest;
  timespec newest_time{};
  NamesHere names;
  for (std::string_view n; !(n = names.next()).empty();) {
    if (n.size() <= prefix.size() || n.substr(0, prefix.size()) != prefix) continue;
    if (::stat(n.data(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (after != nullptr && !later(st.st_mtim, *after)) continue;
    if (newest.empty() || later(st.st_mtim, newest_time) ||
        (!later(newest_time, st.st_mtim) && n > std::string_view(newest))) {
      newest = n;
      newest_time = st.st_mtim;
    }
  }
  return newest;
}

std::string recovery_message(Kept result, const std::string& path, const std::string& log_file) {
  switch (result) {
    case Kept::nothing:
      return {};
    case Kept::written:
      return "logbook: the log held unsaved changes; the whole log is kept in " + path + " (rename it to " +
             log_file + " to use it)\n";
    case Kept::failed:
      break;
  }
  return "logbook: the log held unsaved changes and could not be written to " + path + "; they are lost\n";
}

void recovery_hook() {
  std::string path;
  const Kept r = keep_unsaved(std::time(nullptr), &path);
  if (r == Kept::nothing) return;
  std::string text = recovery_message(r, path, save_name(log_name(g_entry.call)));
  std::snprintf(g_message, sizeof g_message, "%s", text.c_str());
  static bool registered = false;
  if (!registered) registered = std::atexit(print_message) == 0;
}

}  // namespace logbook
