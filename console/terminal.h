// The process's terminal: the terminal driver started on standard input and output, and the hook that keeps
// what is unsaved when the terminal goes away.
#pragma once
#include <memory>
#include <string>

#include "console/driver.h"

namespace con {

// Takes over the terminal (alternate screen, raw mode) and installs the terminal driver. Returns null and
// sets *error when there is no usable terminal. The terminal is put back on every way out of the process.
std::unique_ptr<Driver> start_terminal(std::string* error);

// Called once when the terminal goes away (end of input, SIGHUP) or the process is told to end (SIGTERM,
// SIGINT from outside), before the terminal is put back and the process ends; lets the program keep what
// is unsaved. Runs in normal program context, never inside a signal handler.
void set_hangup_hook(void (*hook)());
// Calls the hook set above, if any: the terminal driver's part when it ends the process that way.
void run_hangup_hook();

}  // namespace con
