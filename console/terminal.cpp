// The process's terminal driver.
#include "console/terminal.h"

#include "console/terminal_driver.h"

namespace con {

std::unique_ptr<Driver> start_terminal(std::string* error) {
  std::string ignored;
  return TerminalDriver::start(TerminalConfig{}, error ? error : &ignored);
}

}  // namespace con
