// The terminal driver: shows the virtual screen on the process's terminal through ncursesw and decodes the
// terminal's keys into PC key codes.
#pragma once
#include <memory>
#include <string>

#include "console/driver.h"

namespace con {

// Takes over the terminal (alternate screen, raw mode) and installs itself as the driver. Returns null and
// sets *error when there is no usable terminal. The terminal is put back on every way out of the process.
std::unique_ptr<Driver> start_terminal(std::string* error);

// Called once when the terminal goes away (end of input, SIGHUP) or the process is told to end (SIGTERM,
// SIGINT from outside), before the terminal is put back and the process ends; lets the program keep what
// is unsaved. Runs in normal program context, never inside a signal handler.
void set_hangup_hook(void (*hook)());

}  // namespace con
