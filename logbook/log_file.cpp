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

#include "base/cp866.h"
#include "base/shown_name.h"
#include "console/alloc.h"
#include "console/conio.h"
#include "console/saved_rect.h"
#include "logbook/entry.h"
#include "logbook/file_io.h"
#include "logbook/log_guard.h"
#include "logbook/log_report.h"
#include "logbook/logname.h"
#include "logbook/recovery.h"
#include "logbook/save_file.h"
#include "logbook/scramble_key.h"
#include "logbook/team.h"
#include "logbook/undo.h"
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

// A file's name as a box or a notice shows it: one in the home directory as ~/NAME, every byte that would
// act on a terminal written out (base::shown_name), in the screen's code page.
std::string screen_name(const std::string& file) {
  const std::string home = home_dir();
  const bool in_home = !home.empty() && file.size() > home.size() + 1 && file.rfind(home + "/", 0) == 0;
  return con::utf8_to_cp866(base::shown_name(in_home ? "~/" + file.substr(home.size() + 1) : file));
}

// " PREFIX NAME SUFFIX " for a box, at most `max` characters: a name too long keeps its end, "..." in front.
std::string with_name(const std::string& prefix, std::string name, const std::string& suffix,
                      std::size_t max) {
  const std::size_t room = max > prefix.size() + suffix.size() + 3 ? max - prefix.size() - suffix.size() : 3;
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  return prefix + name + suffix;
}

// A yes/no box in the middle of the screen, row 10; true for yes.
bool question(const std::string& text) {
  const int x = (80 - static_cast<int>(text.size()) - 2) / 2 + 1;
  return myio1::question(static_cast<u8>(std::max(1, x)), 10, text.c_str()) == 1;
}

// The recovery notice, a box where the question about an unsaved log stands, until a key.
void recovery_notice(const std::string& file) {
  // A name too long for the row keeps its end, so that the box, its shadow and the saved cells (three
  // columns right of the text) stay on the screen.
  constexpr std::size_t kMaxText = 76;
  std::string name = screen_name(file);
  const std::string label = " Unsaved lines: ";
  if (label.size() + name.size() + 1 > kMaxText)
    name = "..." + name.substr(name.size() - (kMaxText - label.size() - 4));
  const std::string text = label + name + " ";
  int x = std::min(24, 77 - static_cast<int>(text.size()));
  myio1::message(static_cast<u8>(std::max(1, x)), 7, text.c_str());
}

// An entry string from the file over the program's buffer, with its NUL; the bytes behind stay.
void put_entry(char* dest, const std::string& value) {
  std::memcpy(dest, value.data(), value.size());
  dest[value.size()] = '\0';
}

// After a rewrite in place failed with the file already cut: the whole log into a recovery file in the
// home directory, and a box that names it, or says that only memory holds the log.
void keep_after_cut(const std::string& file) {
  const std::string home = home_dir();
  std::string path;
  if (!home.empty() &&
      write_recovery(home + "/" + recovery_name(file, std::time(nullptr)), &path, recovery_mode(file))) {
    notice(" save failed: " + screen_name(path) + " ");
  } else {
    notice(" " + screen_name(file) + " is cut short: save again!! ");
  }
}

// A save that may not go to the log file (it is open read-only here, or was changed behind the session's
// back): the box asks, and a yes writes the whole log as a recovery file beside the log file (in the home
// directory where that takes none), which a notice then names. The log file is never touched.
SaveOutcome save_copy(const std::string& target, const std::string& why) {
  SaveOutcome out{SaveOutcome::Refused::elsewhere};
  const std::string ask = with_name(" ", screen_name(target), con::utf8_to_cp866(why), 74);
  if (!question(ask)) return out;
  const std::string name = recovery_name(target, std::time(nullptr));
  const mode_t mode = recovery_mode(target);
  std::string path;
  out.kept = write_recovery(name, &path, mode);
  const int error = errno;
  if (const std::string home = home_dir(); !out.kept && !home.empty()) {
    std::string beside = path;
    out.kept = write_recovery(home + "/" + name, &path, mode);
    if (!out.kept) path = beside;
  }
  if (out.kept) {
    notice(with_name(con::utf8_to_cp866(" Записано в "), screen_name(path), " ", kNoticeMax));
  } else {
    notice(con::utf8_to_cp866(" Копия не записана: ") + std::strerror(error) + " ");
  }
  return out;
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
  if (g_guard.read_only) return save_copy(target, " открыт только для чтения. Записать копию ? ");
  if (guard_changed(target)) return save_copy(target, " изменен извне. Записать копию ? ");
  const SaveResult result = save_file(target, file.bytes);
  switch (result) {
    case SaveResult::saved:
      g_log.unsaved = 0;
      guard_saved(target, file.bytes);
      break;
    case SaveResult::untouched:
      notice(" file creation error!!");
      break;
    case SaveResult::cut: {
      // What is left of the file is this session's doing, not a change behind its back.
      std::string left;
      if (read_file(target.c_str(), &left)) guard_saved(target, left);
      keep_after_cut(target);
      break;
    }
  }
  return {SaveOutcome::Refused::no, result};
}

LoadResult loadlog() {
  // Kept for the run, so that a load reuses the buffers of the one before: no allocation but the lines'
  // own blocks, which the log's design gives one each.
  static std::string bytes;
  static logfile::Decoded file;
  // The log before is dropped: its lock and its undo history go, whatever this load finds.
  guard_release();
  undo_new_log();
  const std::string name = log_name(g_entry.call);
  // The file: the name itself, the same in other letter case (from a DOS disk), or the name that earlier
  // versions gave a short call sign, which the next save replaces by the name.
  std::string actual = name;
  bool old_name = false;
  timespec changed{};
  ReadRefusal refused;
  bool read = read_file(name.c_str(), &bytes, &changed, &refused);
  int error = errno;
  if (!read && error == ENOENT) {
    actual = find_log_file(name);
    if (const std::string old = old_log_name(g_entry.call); actual.empty() && !old.empty()) {
      actual = find_log_file(old);
      old_name = !actual.empty();
    }
    if (!actual.empty()) {
      read = read_file(actual.c_str(), &bytes, &changed, &refused);
      error = errno;
    }
  }
  struct stat st;
  if (!read && !actual.empty() && ::stat(actual.c_str(), &st) == 0) changed = st.st_mtim;
  const std::string target = actual.empty() || old_name ? name : actual;
  if (const std::string kept = newest_recovery(target, actual.empty() ? nullptr : &changed); !kept.empty())
    recovery_notice(kept);
  if (actual.empty()) {
    guard_loaded(target, nullptr);  // a log begun now: there is no file, and a save makes it
    return LoadResult::no_file;
  }
  if (!read) {
    if (refused.too_large) {
      notice(" " + screen_name(actual) + ": " + std::to_string(refused.size) +
             " bytes, too large for a log!! ");
    } else {
      notice(" cannot read " + screen_name(actual) + ": " +
             (refused.not_regular ? "not a regular file" : std::strerror(error)) + " ");
    }
    return LoadResult::unreadable;
  }
  logfile::decode(bytes, run_key(), file);
  if (file.fault == logfile::Fault::other_key) {
    notice(" " + screen_name(actual) + " was written with another key!! ");
    return LoadResult::other_key;
  }
  const logfile::Report& rep = file.report;
  if (file.fault == logfile::Fault::too_many_lines) {
    notice(" log file holds over 400 lines!!");
    return LoadResult::too_many_lines;
  }

  // Another session holds the log's lock: a box says so, and the user goes on read-only (any key) or
  // edits anyway (yes); either way the log loads, and no save goes over a change made meanwhile.
  if (!guard_loaded(target, target == actual ? &bytes : nullptr))
    g_guard.read_only = !question(with_name(
        " ", screen_name(actual), con::utf8_to_cp866(" открыт в другом сеансе. Править все равно ? "), 74));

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
