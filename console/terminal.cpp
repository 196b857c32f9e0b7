// The process's terminal driver and its hangup hook.
#include "console/terminal.h"

#include <cstdlib>

#include "console/terminal_internal.h"

namespace con {

namespace {
void (*g_hangup_hook)() = nullptr;
}

void set_hangup_hook(void (*hook)()) {
  g_hangup_hook = hook;
}

void run_hangup_hook() {
  if (g_hangup_hook) g_hangup_hook();
}

int escdelay_from_env(const char* value, int fallback) {
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  long v = std::strtol(value, &end, 10);
  if (*end != '\0' || v < 0) return fallback;
  return v > 60000 ? 60000 : static_cast<int>(v);
}

std::unique_ptr<Driver> start_terminal(std::string* error) {
  std::string ignored;
  return TerminalDriver::start(TerminalConfig{}, error ? error : &ignored);
}

}  // namespace con
