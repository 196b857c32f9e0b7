// The process's terminal driver and its hangup hook.
#include "console/terminal.h"

#include "console/terminal_driver.h"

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

std::unique_ptr<Driver> start_terminal(std::string* error) {
  std::string ignored;
  return TerminalDriver::start(TerminalConfig{}, error ? error : &ignored);
}

}  // namespace con
