// Placeholder until the terminal driver lands.
#include "console/terminal.h"

namespace con {
std::unique_ptr<Driver> start_terminal(std::string* error) {
  if (error) *error = "no terminal driver yet";
  return nullptr;
}
void set_hangup_hook(void (*)()) {}
}  // namespace con
