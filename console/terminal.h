// The process's terminal: the terminal driver started on standard input and output (the hook that keeps
// what is unsaved when the terminal goes away is in hangup_hook.h).
#pragma once
#include <memory>
#include <string>

#include "console/driver.h"

namespace con {

// Takes over the terminal (alternate screen, raw mode) and installs the terminal driver. Returns null and
// sets *error when there is no usable terminal. The terminal is put back on every way out of the process.
std::unique_ptr<Driver> start_terminal(std::string* error);

}  // namespace con
