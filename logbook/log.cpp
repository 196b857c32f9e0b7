// The log in memory: its globals, and starting and freeing it.
#include "logbook/log.h"

#include <algorithm>
#include <cstring>

#include "console/alloc.h"
#include "logfile/key.h"

namespace logbook {

log_line** tlog = nullptr;
i16 number = 0, point = 0, field = 0;
u8 cur = 0, saved = 0;
char pwd[32] = {logfile::kBuiltinKey[0], logfile::kBuiltinKey[1], logfile::kBuiltinKey[2],
                logfile::kBuiltinKey[3], logfile::kBuiltinKey[4], logfile::kBuiltinKey[5],
                logfile::kBuiltinKey[6], logfile::kBuiltinKey[7]};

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
