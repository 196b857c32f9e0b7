// The hangup hook: one function pointer, set by the program and called by the terminal driver.
#include "console/hangup_hook.h"

namespace con {

namespace {
void (*g_hangup_hook)() = nullptr;
}  // namespace

void set_hangup_hook(void (*hook)()) {
  g_hangup_hook = hook;
}

void run_hangup_hook() {
  if (g_hangup_hook) g_hangup_hook();
}

}  // namespace con
