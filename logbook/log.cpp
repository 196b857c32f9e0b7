// The log lines in memory and the log file: three member records, the three entry strings, then one line
// per QSO whose first eight bytes (number, blank, time) are scrambled with the key, all in DOS text mode.
#include "logbook/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/alloc.h"
#include "console/conio.h"
#include "console/saved_rect.h"
#include "logbook/entry.h"
#include "logbook/logname.h"
#include "logbook/scramble_key.h"
#include "logbook/team.h"
#include "logbook/textfile.h"

namespace logbook {

log_line** tlog = nullptr;
i16 number = 0, point = 0, field = 0;
u8 cur = 0, saved = 0;
char pwd[32] = {kBuiltinKey[0], kBuiltinKey[1], kBuiltinKey[2], kBuiltinKey[3],
                kBuiltinKey[4], kBuiltinKey[5], kBuiltinKey[6], kBuiltinKey[7]};

namespace {

// The longest line each entry string may take from the file, its LF included.
constexpr std::size_t kCallRead = 38, kRezultRead = 33, kPositionRead = 24;
constexpr int kScrambled = 8;  // number, blank and time

bool is_digit(char ch) {
  return ch >= '0' && ch <= '9';
}
bool cuts_line(unsigned char b) {
  return b == 0 || b == '\n' || b == '\r' || b == 0x1A;
}

// XORs bytes 0 to 7 of a line with the key (all eight when n is 8 or more).
void scramble(const char* from, char* to, int n) {
  if (n >= kScrambled) {
    std::uint64_t w, k;
    std::memcpy(&w, from, 8);
    std::memcpy(&k, pwd, 8);
    w ^= k;
    std::memcpy(to, &w, 8);
    return;
  }
  for (int i = 0; i < n; ++i) to[i] = static_cast<char>(from[i] ^ pwd[i]);
}

// A line of text at the top of the screen that stays until a key is pressed, the screen under it put back.
void notice(const char* text) {
  int right = std::min(80, std::max(50, 26 + static_cast<int>(std::strlen(text))));
  con::gotoxy(26, 2);
  con::SavedRect under(25, 2, right, 3);
  con::cputs(text);
  if (con::getch() == 0) con::getch();  // an extended key whole
  under.restore();
}

// The first line that the file would not give back as it stands, or -1. A line is cut at a NUL, split at
// a LF, loses a CR and ends the file at 0x1A; a scrambled first byte that is a digit makes the loader take
// the line as plain.
i16 unsafe_line() {
  for (i16 i = 0; i < number; ++i) {
    char stored[kLineLen];
    std::memcpy(stored, tlog[i]->s, kLineLen);
    scramble(tlog[i]->s, stored, kLineLen);
    bool bad = std::any_of(stored, stored + kLineLen, [](char b) { return cuts_line(static_cast<u8>(b)); });
    if (!bad && is_digit(stored[0])) bad = std::memcmp(stored, tlog[i]->s, kScrambled) != 0;
    if (bad) return i;
  }
  return -1;
}

bool write_log_fd(int fd) {
  TextWriter out;
  out.reserve(3 * sizeof(member_rec) + kCallSize + kRezultSize + kPositionSize + (kLineLen + 2) * number +
              64);
  out.put(q1, sizeof(member_rec));
  out.put(q2, sizeof(member_rec));
  out.put(q3, sizeof(member_rec));
  out.puts(call, kCallSize);
  out.newline();
  out.puts(rezult, kRezultSize);
  out.newline();
  out.puts(position, kPositionSize);
  out.newline();
  for (i16 i = 0; i < number; ++i) {
    char work[kLineLen];
    std::memcpy(work, tlog[i]->s, kLineLen);
    scramble(tlog[i]->s, work, kLineLen);
    out.put(work, kLineLen);
    out.newline();
  }
  if (!write_all(fd, out.bytes().data(), out.bytes().size())) {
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
bool replace_file(const std::string& name) {
  std::string tmp = name + ".XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::fchmod(fd, file_mode(name));  // best effort: a file system without modes still takes the log
  bool ok = write_log_fd(fd) && ::rename(tmp.c_str(), name.c_str()) == 0;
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

// One entry string of at most `limit` bytes, its LF included; the rest of a longer line is skipped, so
// that one line of the file is one string and the string reads back the same after a save.
void take_entry(TextReader& in, char* dest, std::size_t limit) {
  std::size_t n = in.gets(dest, limit + 1);
  if (n == 0) return;
  if (dest[n - 1] != '\n') {
    std::string_view rest;
    in.line(&rest);
  }
  clear(dest);
}

// One line of the file as a log line's 27 characters: its first 27 bytes, unscrambled unless it begins
// with a digit, padded with blanks.
void stage_line(std::string_view ln, char* s) {
  std::size_t n = std::min<std::size_t>(ln.size(), kLineLen);
  if (n == kLineLen) {
    std::memcpy(s, ln.data(), kLineLen);
  } else {
    std::memcpy(s, ln.data(), n);
    std::memset(s + n, ' ', kLineLen - n);
  }
  if (n > 0 && !is_digit(s[0])) scramble(s, s, static_cast<int>(n));
  // A NUL would end the line's text before its 27 characters.
  if (std::memchr(s, '\0', kLineLen) != nullptr) std::replace(s, s + kLineLen, '\0', ' ');
}

}  // namespace

i16 create() {
  if (tlog[0] == nullptr) {
    tlog[0] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    if (tlog[0] == nullptr) return -1;  // no log: the caller says so and goes on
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
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -3;
  if (!write_log_fd(fd)) {
    ::unlink(path);
    return -3;
  }
  return 1;
}

i16 savelog() {
  if (number < 1) return -1;
  if (i16 bad = unsafe_line(); bad >= 0) {
    char text[48];
    std::snprintf(text, sizeof text, " log line %d holds a bad character!!", bad + 1);
    notice(text);
    return -3;
  }
  if (!replace_file(save_name(log_name(call)))) {
    notice(" file creation error!!");
    return -3;
  }
  saved = 0;
  return 0;
}

i16 loadlog() {
  // Kept for the run, so that a load reuses the buffer of the one before.
  static TextReader in;
  std::string name = log_name(call);
  std::string actual = name;
  if (!in.open(name.c_str())) {
    if (errno != ENOENT) return -2;
    actual = find_log_file(name);  // a name from a DOS disk, in other letter case
    if (actual.empty() || !in.open(actual.c_str())) return -2;
  }

  // Everything goes into copies first, so that a refused file changes nothing. A part the file does not
  // supply keeps what it held.
  member_rec rec[3] = {*q1, *q2, *q3};
  for (member_rec& r : rec) in.read(&r, sizeof r);
  char cs[kCallSize], rz[kRezultSize], ps[kPositionSize];
  std::memcpy(cs, call, sizeof cs);
  std::memcpy(rz, rezult, sizeof rz);
  std::memcpy(ps, position, sizeof ps);
  take_entry(in, cs, kCallRead);
  take_entry(in, rz, kRezultRead);
  take_entry(in, ps, kPositionRead);

  // One line of the file is one log line, however long it is. The lines are taken aside first, so that a
  // file of too many lines is refused before anything changes.
  char staged[kMaxLines][kLineLen];
  std::size_t count = 0;
  for (std::string_view ln; in.line(&ln); ++count) {
    if (count == kMaxLines) {
      notice(" log file holds over 400 lines!!");
      return -3;
    }
    stage_line(ln, staged[count]);
  }

  // The records are kept byte for byte, a field without a NUL too: whoever shows or edits one bounds it.
  *q1 = rec[0];
  *q2 = rec[1];
  *q3 = rec[2];
  std::memcpy(call, cs, sizeof cs);
  std::memcpy(rezult, rz, sizeof rz);
  std::memcpy(position, ps, sizeof ps);
  remember_loaded(name, actual);

  // Every block is in its slot before any line is filled in; a block a slot already holds is used again.
  for (std::size_t i = 0; i < count; ++i) {
    if (tlog[i] == nullptr) tlog[i] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    if (tlog[i] == nullptr) return -1;
  }
  number = static_cast<i16>(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(tlog[i]->s, staged[i], kLineLen);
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
