// The log lines in memory and the log file, which the codec (logfile/codec.h) turns into bytes and back.
#include "logbook/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/alloc.h"
#include "console/conio.h"
#include "console/saved_rect.h"
#include "logbook/entry.h"
#include "logbook/file_io.h"
#include "logbook/logname.h"
#include "logbook/scramble_key.h"
#include "logbook/team.h"
#include "logfile/codec.h"

namespace logbook {

log_line** tlog = nullptr;
i16 number = 0, point = 0, field = 0;
u8 cur = 0, saved = 0;
char pwd[32] = {kBuiltinKey[0], kBuiltinKey[1], kBuiltinKey[2], kBuiltinKey[3],
                kBuiltinKey[4], kBuiltinKey[5], kBuiltinKey[6], kBuiltinKey[7]};

namespace {

static_assert(sizeof(member_rec) == sizeof(logfile::Member));
static_assert(kCallSize == logfile::kCallSize && kRezultSize == logfile::kRezultSize &&
              kPositionSize == logfile::kPositionSize);
static_assert(kMaxLines == logfile::kMaxLines && kLineLen == logfile::kLineLen);

// A line of text at the top of the screen that stays until a key is pressed, the screen under it put back.
void notice(const char* text) {
  int right = std::min(80, std::max(50, 26 + static_cast<int>(std::strlen(text))));
  con::gotoxy(26, 2);
  con::SavedRect under(25, 2, right, 3);
  con::cputs(text);
  if (con::getch() == 0) con::getch();  // an extended key whole
  under.restore();
}

// The log in memory as a report value, for the codec.
logfile::Report report_of_log() {
  logfile::Report r;
  std::memcpy(&r.members[0], q1, sizeof(member_rec));
  std::memcpy(&r.members[1], q2, sizeof(member_rec));
  std::memcpy(&r.members[2], q3, sizeof(member_rec));
  r.call.assign(call, strnlen(call, kCallSize));
  r.rezult.assign(rezult, strnlen(rezult, kRezultSize));
  r.position.assign(position, strnlen(position, kPositionSize));
  r.lines.resize(static_cast<std::size_t>(std::max<i16>(number, 0)));
  for (std::size_t i = 0; i < r.lines.size(); ++i) std::memcpy(r.lines[i].text.data(), tlog[i]->s, kLineLen);
  return r;
}

bool write_log_fd(int fd, const std::string& bytes) {
  if (!write_all(fd, bytes.data(), bytes.size())) {
    ::close(fd);
    return false;
  }
  return sync_close(fd);
}

// The permissions a new file of the log gets: the old file's, or the usual ones under the umask.
mode_t file_mode(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes the log beside `name` and renames it over the old file only once it is wholly on the disk, so
// that a failed save leaves the last good file as it was.
bool replace_file(const std::string& name, const std::string& bytes) {
  std::string tmp = name + ".XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::fchmod(fd, file_mode(name));  // best effort: a file system without modes still takes the log
  bool ok = write_log_fd(fd, bytes) && ::rename(tmp.c_str(), name.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Makes the rename itself durable.
  int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// A field without a NUL inside its size gets one in its last byte, so that no text runs past it.
void terminate_fields(member_rec& r) {
  auto cut = [](char* f, std::size_t n) {
    if (std::memchr(f, 0, n) == nullptr) f[n - 1] = '\0';
  };
  cut(r.full_name, sizeof r.full_name);
  cut(r.birth_date, sizeof r.birth_date);
  cut(r.qth, sizeof r.qth);
  cut(r.rank, sizeof r.rank);
  cut(r.callsign, sizeof r.callsign);
}

// An entry string from the file over the program's buffer, with its NUL; the bytes behind stay.
void put_entry(char* dest, const std::string& value) {
  std::memcpy(dest, value.data(), value.size());
  dest[value.size()] = '\0';
}

}  // namespace

i16 create() {
  if (tlog[0] == nullptr) {
    tlog[0] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    if (tlog[0] == nullptr) {
      con::cputs("OUT OF MEMORY!!!");
      con::exit_process(0);
    }
  } else {
    std::memset(tlog[0], 0, sizeof(log_line));  // a block left in the slot is used again, never leaked
  }
  std::memcpy(tlog[0]->s, kFirstLine, kLineLen);
  number = 1;
  point = 0;
  saved = 1;
  return 0;
}

i16 writelog_to(const char* path) {
  // A line that would not read back is written as it stands: the file keeps everything else.
  logfile::Encoded file = logfile::encode(report_of_log(), run_key());
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -3;
  if (!write_log_fd(fd, file.bytes)) {
    ::unlink(path);
    return -3;
  }
  return 1;
}

i16 savelog() {
  if (number < 1) return -1;
  logfile::Encoded file = logfile::encode(report_of_log(), run_key());
  if (file.bad_line >= 0) {
    char text[48];
    std::snprintf(text, sizeof text, " log line %d holds a bad character!!", file.bad_line + 1);
    notice(text);
    return -3;
  }
  if (!replace_file(save_name(log_name(call)), file.bytes)) {
    notice(" file creation error!!");
    return -3;
  }
  saved = 0;
  return 0;
}

i16 loadlog() {
  // Kept for the run, so that a load reuses the buffer of the one before.
  static std::string bytes;
  std::string name = log_name(call);
  std::string actual = name;
  if (!read_file(name.c_str(), &bytes)) {
    if (errno != ENOENT) return -2;
    actual = find_log_file(name);  // a name from a DOS disk, in other letter case
    if (actual.empty() || !read_file(actual.c_str(), &bytes)) return -2;
  }
  const logfile::Decoded file = logfile::decode(bytes, run_key());
  const logfile::Report& rep = file.report;
  if (rep.lines.size() > static_cast<std::size_t>(kMaxLines)) {
    notice(" log file holds over 400 lines!!");
    return -3;
  }

  // A part the file does not supply keeps what it held.
  member_rec rec[3] = {*q1, *q2, *q3};
  std::memcpy(rec, rep.members.data(), file.record_bytes);
  for (member_rec& r : rec) terminate_fields(r);
  *q1 = rec[0];
  *q2 = rec[1];
  *q3 = rec[2];
  if (file.entries > 0) put_entry(call, rep.call);
  if (file.entries > 1) put_entry(rezult, rep.rezult);
  if (file.entries > 2) put_entry(position, rep.position);
  remember_loaded(name, actual);

  // Every block is in its slot before any line is filled in; a block a slot already holds is used again.
  const std::size_t count = rep.lines.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (tlog[i] == nullptr) tlog[i] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    if (tlog[i] == nullptr) return -1;
  }
  number = static_cast<i16>(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(tlog[i]->s, rep.lines[i].text.data(), kLineLen);
    std::memset(tlog[i]->s + kLineLen, 0, sizeof(log_line) - kLineLen);  // the terminator and the spare bytes
  }
  return 1;
}

void allfree(i16 count) {
  if (tlog == nullptr) return;
  for (i16 i = 0; i < std::min<i16>(count, kMaxLines); ++i) {
    con::zfree(tlog[i]);
    tlog[i] = nullptr;
  }
}

i16 clear(char* s) {
  std::size_t n = std::strlen(s);
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] == '\n') s[i] = '\0';
  return static_cast<i16>(n);
}

}  // namespace logbook
