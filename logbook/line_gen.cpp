// New log lines, generated from the line before them, and F6's renumbering of the next line.
#include "logbook/line_gen.h"

#include <cstring>

#include "console/alloc.h"
#include "logbook/digits.h"

namespace logbook {

namespace {
constexpr int kRecvTail = 17;  // the last three characters of Received
constexpr int kSentHead = 21;  // the first three characters of Sent
constexpr int kSerial = 24;    // the last three characters of Sent: the running serial

// The Sent column of `next` from `prev`: the last three digits received, then the serial plus one.
void pass_on(const log_line* prev, log_line* next) {
  std::memcpy(next->s + kSentHead, prev->s + kRecvTail, 3);
  put3(next->s + kSerial, read_num(prev->s + kSerial, 3) + 1);
}
}  // namespace

bool genline(i16 n) {
  // A block left in the slot past the log's end is used again rather than leaked.
  log_line* l =
      g_log.lines[n] != nullptr ? g_log.lines[n] : static_cast<log_line*>(con::zalloc(sizeof(log_line)));
  if (l == nullptr) return false;
  std::memset(l, 0, sizeof *l);
  const log_line* prev = g_log.lines[n - 1];
  std::memcpy(l->s, kNewLine, kLineLen);
  pass_on(prev, l);
  std::memcpy(l->s + txt[1], prev->s + txt[1], static_cast<std::size_t>(wid[1] + 1));
  put3(l->s + txt[0], n + 1);
  g_log.lines[n] = l;
  g_log.count = static_cast<i16>(n + 1);
  g_log.unsaved = 1;
  return true;
}

void renum(i16 n) {
  pass_on(g_log.lines[n], g_log.lines[n + 1]);
  g_log.unsaved = 1;
}

}  // namespace logbook
