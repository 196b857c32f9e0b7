#include "logbook/line_delete.h"

#include "console/alloc.h"
#include "logbook/digits.h"

namespace logbook {

bool delete_line(i16 n) {
  if (g_log.count <= 1 || n < 0 || n >= g_log.count) return false;
  con::zfree(g_log.lines[n]);
  for (i16 i = n; i + 1 < g_log.count; ++i) {
    g_log.lines[i] = g_log.lines[i + 1];
    put3(g_log.lines[i]->s + txt[0], i + 1);
  }
  --g_log.count;
  g_log.lines[g_log.count] = nullptr;
  g_log.unsaved = 1;
  return true;
}

}  // namespace logbook
