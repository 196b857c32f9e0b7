#include "logbook/scramble_key.h"

#include <cstdlib>
#include <cstring>

#include "logbook/log.h"

namespace logbook {

bool choose_key(const char* arg, std::string* error) {
  logfile::KeyChoice choice = logfile::choose_key(std::getenv(kKeyVariable), arg, "logbook");
  static_assert(sizeof choice.buffer == sizeof pwd);
  std::memcpy(pwd, choice.buffer, sizeof pwd);
  if (choice.error.empty()) return true;
  if (error) *error = choice.error;
  return false;
}

logfile::Key run_key() {
  return logfile::key_of(pwd);
}

}  // namespace logbook
