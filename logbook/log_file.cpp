#include "logbook/log_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "console/alloc.h"
#include "console/conio.h"
#include "console/saved_rect.h"
#include "logbook/entry.h"
#include "logbook/file_io.h"
#include "logbook/log_report.h"
#include "logbook/logname.h"
#include "logbook/recovery.h"
#include "logbook/save_file.h"
#include "logbook/scramble_key.h"
#include "logbook/team.h"
#include "logfile/codec.h"
#include "myio1/cells.h"
#include "myio1/message.h"

namespace logbook {

namespace {

constexpr int kNoticeX = 26, kNoticeY = 2;  // where " file creation error!!" stands
constexpr int kNoticeMax = 80 - kNoticeX + 1;

// A line of text at the top of the screen that stays until a key is pressed, the screen under it put back.
void notice(std::string text) {
  if (text.size() > static_cast<std::size_t>(kNoticeMax)) text.resize(kNoticeMax);
  int right = std::min(80, std::max(50, kNoticeX + static_cast<int>(text.size())));
  con::gotoxy(kNoticeX, kNoticeY);
  con::SavedRect under(kNoticeX - 1, kNoticeY, right, kNoticeY + 1);
  con::cputs(text.c_str());
  if (con::getch() == 0) con::getch();  // an extended key whole
  under.restore();
}

// The recovery notice, a box where the question about an unsaved log stands, until a key.
void recovery_notice(const std::string& file) {
  const std::string text = " Unsaved lines: " + file + " ";
  // The box, its shadow and the saved cells reach three columns right of the text.
  int x = std::min(24, 77 - static_cast<int>(text.size()));
  myio1::message(static_cast<u8>(std::max(1, x)), 7, text.c_str());
}

// An entry string from the file over the program's buffer, with its NUL; the bytes behind stay.
void put_entry(char* dest, const std::string& value) {
  std::memcpy(dest, value.data(), value.size());
  dest[value.size()] = '\0';
}

// The user's home directory: $HOME, else the password database's; empty when neither is known.
std::string home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

// After a rewrite in place failed with the file already cut: the whole log into a recovery file in the
// home directory, and a box that names it, or says that only memory holds the log.
void keep_after_cut(const std::string& file) {
  const std::string home = home_dir();
  std::string path;
  if (!home.empty() && write_recovery(home + "/" + recovery_name(file, std::time(nullptr)), &path)) {
    notice(" save failed: ~/" + path.substr(home.size() + 1) + " ");
  } else {
    notice(" " + file + " is cut short: save again!! ");
  }
}

}  // namespace

SaveOutcome savelog() {
  if (g_log.count < 1) return {SaveOutcome::Refused::empty_log};
  logfile::Encoded file = logfile::encode(report_of_log(), run_key());
  if (file.bad_line >= 0) {
    notice(" log line " + std::to_string(file.bad_line + 1) + " holds a bad character!!");
    return {SaveOutcome::Refused::bad_line};
  }
  const std::string target = save_name(log_name(g_entry.call));
  const SaveResult result = save_file(target, file.bytes);
  switch (result) {
    case SaveResult::saved:
      g_log.unsaved = 0;
      break;
    case SaveResult::untouched:
      notice(" file creation error!!");
      break;
    case SaveResult::cut:
      keep_after_cut(target);
      break;
  }
  return {SaveOutcome::Refused::no, result};
}

LoadResult loadlog() {
  // Kept for the run, so that a load reuses the buffers of the one before: no allocation but the lines'
  // own blocks, which the log's design gives one each.
  static std::string bytes;
  static logfile::Decoded file;
  const std::string name = log_name(g_entry.call);
  // The file: the name itself, the same in other letter case (from a DOS disk), or the name that earlier
  // versions gave a short call sign, which the next save replaces by the name.
  std::string actual = name;
  bool old_name = false;
  timespec changed{};
  bool read = read_file(name.c_str(), &bytes, &changed);
  int error = errno;
  if (!read && error == ENOENT) {
    actual = find_log_file(name);
    if (const std::string old = old_log_name(g_entry.call); actual.empty() && !old.empty()) {
      actual = find_log_file(old);
      old_name = !actual.empty();
    }
    if (!actual.empty()) {
      read = read_file(actual.c_str(), &bytes, &changed);
      error = errno;
    }
  }
  struct stat st;
  if (!read && !actual.empty() && ::stat(actual.c_str(), &st) == 0) changed = st.st_mtim;
  const std::string target = actual.empty() || old_name ? name : actual;
  if (const std::string kept = newest_recovery(target, actual.empty() ? nullptr : &changed); !kept.empty())
    recovery_notice(kept);
  if (actual.empty()) return LoadResult::no_file;
  if (!read) {
    notice(" cannot read " + actual + ": " + std::strerror(error) + " ");
    return LoadResult::unreadable;
  }
  logfile::decode(bytes, run_key(), file);
  if (file.fault == logfile::Fault::other_key) {
    notice(" " + actual + " was written with another key!! ");
    return LoadResult::other_key;
  }
  const logfile::Report& rep = file.report;
  if (file.fault == logfile::Fault::too_many_lines) {
    notice(" log file holds over 400 lines!!");
    return LoadResult::too_many_lines;
  }

  // A part the file does not supply keeps what it held. The records are kept byte for byte, a field
  // without a NUL too: whoever shows or edits one bounds it.
  member_rec rec[3] = {*g_team.members[0], *g_team.members[1], *g_team.members[2]};
  std::memcpy(rec, rep.members.data(), file.record_bytes);
  *g_team.members[0] = rec[0];
  *g_team.members[1] = rec[1];
  *g_team.members[2] = rec[2];
  if (file.entries > 0) put_entry(g_entry.call, rep.call);
  if (file.entries > 1) put_entry(g_entry.points, rep.rezult);
  if (file.entries > 2) put_entry(g_entry.position, rep.position);
  remember_loaded(name, target);

  // Every block is in its slot before any line is filled in; a block a slot already holds is used again.
  const std::size_t count = rep.lines.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (g_log.lines[i] == nullptr) g_log.lines[i] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    if (g_log.lines[i] == nullptr) return LoadResult::no_memory;
  }
  g_log.count = static_cast<i16>(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(g_log.lines[i]->s, rep.lines[i].text.data(), kLineLen);
    std::memset(g_log.lines[i]->s + kLineLen, 0,
                sizeof(log_line) - kLineLen);  // the terminator and the spare bytes
  }
  return LoadResult::loaded;
}

}  // namespace logbook
