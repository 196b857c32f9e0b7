// The keyboard calls: key codes from the driver, split into characters for getch, with one character of
// push-back.
#include "console/keyboard.h"

#include <cstdio>
#include <cstdlib>

#include "console/driver.h"
#include "console/types.h"

namespace con {

namespace {
int g_pending_scan = -1;  // the scan code of an extended key whose 0 getch has already delivered
int g_unget = -1;         // the character that ungetch put back

u16 next_key() {
  if (driver() == nullptr) {
    std::fputs("logbook: no keyboard\n", stderr);
    std::_Exit(1);
  }
  return driver()->read_key();
}
}  // namespace

void reset_keyboard() {
  g_pending_scan = -1;
  g_unget = -1;
}

int getch() {
  if (g_unget >= 0) {
    int c = g_unget;
    g_unget = -1;
    return c;
  }
  if (g_pending_scan >= 0) {
    int c = g_pending_scan;
    g_pending_scan = -1;
    return c;
  }
  u16 k = next_key();
  if ((k & 0xFF) == 0) {
    g_pending_scan = k >> 8;
    return 0;
  }
  return k & 0xFF;
}

int ungetch(int ch) {
  if (g_unget >= 0) return -1;
  g_unget = ch & 0xFF;
  return g_unget;
}

int bioskey(int cmd) {
  if (cmd == 1) return (g_pending_scan >= 0 || g_unget >= 0 || (driver() && driver()->key_waiting())) ? 1 : 0;
  return next_key();
}

void exit_process(int status) {
  if (driver()) driver()->end_process(status);
  std::exit(status);
}

}  // namespace con
