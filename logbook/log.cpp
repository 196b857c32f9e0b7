// The log in memory, and starting and freeing it.
#include "logbook/log.h"

#include <algorithm>
#include <cstring>

#include "console/alloc.h"

namespace logbook {

Log g_log;

i16 create() {
  if (g_log.lines[0] == nullptr) {
    g_log.lines[0] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    if (g_log.lines[0] == nullptr) return -1;  // no log: the caller says so and goes on
  } else {
    std::memset(g_log.lines[0], 0, sizeof(log_line));  // a block left in the slot is used again, never leaked
  }
  std::memcpy(g_log.lines[0]->s, kFirstLine, kLineLen);
  g_log.count = 1;
  g_log.line = 0;
  g_log.unsaved = 1;
  return 0;
}

void allfree(i16 count) {
  if (g_log.lines == nullptr) return;
  for (i16 i = 0; i < std::min<i16>(count, kMaxLines); ++i) {
    con::zfree(g_log.lines[i]);
    g_log.lines[i] = nullptr;
  }
}

i16 clear(char* s) {
  std::size_t n = std::strlen(s);
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] == '\n') s[i] = '\0';
  return static_cast<i16>(n);
}

}  // namespace logbook
