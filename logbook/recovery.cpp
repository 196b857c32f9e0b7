// The recovery file: the log as it stood when the terminal went away, beside the log file, never over it
// and never over an earlier recovery file.
#include "logbook/recovery.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/file_write.h"
#include "base/shown_name.h"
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
char g_message[17000];  // room for a path of PATH_MAX bytes, each shown as \xNN

void print_message() {
  if (g_message[0] != '\0') std::fputs(g_message, stderr);
}

}  // namespace

bool writelog_to(const char* path, mode_t mode) {
  // A line that would not read back is written as it stands: the file keeps everything else.
  logfile::Encoded file = logfile::encode(report_of_log(), run_key());
  base::WriteResult r = base::write_new_file(path, file.bytes, mode, true, write_bytes);
  errno = r.error;
  return r.ok();
}

mode_t recovery_mode(const std::string& log_file) {
  struct stat st;
  return ::stat(log_file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 0777 : base::usual_mode();
}

std::string home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

std::string recovery_name(const std::string& log_file, std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
  return log_file + kRecovered + stamp;
}

bool write_recovery(const std::string& base, std::string* path, mode_t mode) {
  for (int n = 1; n <= kMaxTries; ++n) {
    *path = n == 1 ? base : base + "-" + std::to_string(n);
    // Created once: an earlier recovery file (or anything else, a symlink too) at the name is kept.
    if (writelog_to(path->c_str(), mode)) return true;
    if (errno != EEXIST) return false;  // on failure nothing is left at the name
  }
  return false;
}

Kept keep_unsaved(std::time_t when, std::string* path) {
  if (g_log.count < 1 || g_log.unsaved != 1 || g_log.lines == nullptr || g_entry.call == nullptr)
    return Kept::nothing;
  const std::string log_file = save_name(log_name(g_entry.call));
  const mode_t mode = recovery_mode(log_file);
  if (write_recovery(recovery_name(log_file, when), path, mode)) return Kept::written;
  // The log's directory takes no new file, or has no room for it: the home directory still may.
  if (const std::string home = home_dir(); !home.empty()) {
    std::string beside = *path;
    if (write_recovery(home + "/" + recovery_name(log_file, when), path, mode)) return Kept::written;
    *path = beside;
  }
  return Kept::failed;
}

std::string newest_recovery(const std::string& log_file, const timespec* after) {
  auto later = [](const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
  };
  const std::string prefix = log_file + kRecovered;
  std::string newest;
  timespec newest_time{};
  // The current directory, then the home directory where a save or an end with nowhere to write here put
  // its recovery file (unless that is the current directory itself).
  std::string dirs[2] = {"", home_dir()};
  struct stat here, home;
  if (dirs[1].empty() || (::stat(".", &here) == 0 && ::stat(dirs[1].c_str(), &home) == 0 &&
                          here.st_dev == home.st_dev && here.st_ino == home.st_ino))
    dirs[1].clear();
  for (int d = 0; d < 2; ++d) {
    if (d == 1 && dirs[1].empty()) break;
    const std::string in = d == 0 ? std::string() : dirs[1] + "/";
    NamesHere names(d == 0 ? "." : dirs[1].c_str());
    for (std::string_view n; !(n = names.next()).empty();) {
      if (n.size() <= prefix.size() || n.substr(0, prefix.size()) != prefix) continue;
      const std::string path = in + std::string(n);
      struct stat st;
      if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (after != nullptr && !later(st.st_mtim, *after)) continue;
      if (newest.empty() || later(st.st_mtim, newest_time) ||
          (!later(newest_time, st.st_mtim) && path > newest)) {
        newest = path;
        newest_time = st.st_mtim;
      }
    }
  }
  return newest;
}

std::string recovery_message(Kept result, const std::string& path, const std::string& log_file) {
  // The names as a terminal may show them: $HOME is whatever the environment says.
  const std::string file = base::shown_name(path);
  switch (result) {
    case Kept::nothing:
      return {};
    case Kept::written:
      return "logbook: the log held unsaved changes; the whole log is kept in " + file + " (rename it to " +
             base::shown_name(log_file) + " to use it)\n";
    case Kept::failed:
      break;
  }
  return "logbook: the log held unsaved changes and could not be written to " + file + "; they are lost\n";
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
