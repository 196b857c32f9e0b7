#include "logbook/scramble_key.h"

#include <cstdlib>
#include <cstring>

namespace logbook {

KeyBuffer g_key;

bool choose_key(const char* arg, std::string* error) {
  logfile::KeyChoice choice = logfile::choose_key(std::getenv(kKeyVariable), arg, "logbook");
  static_assert(sizeof choice.buffer == sizeof g_key.pwd);
  std::memcpy(g_key.pwd, choice.buffer, sizeof g_key.pwd);
  if (choice.error.empty()) return true;
  if (error) *error = choice.error;
  return false;
}

logfile::Key run_key() {
  return logfile::key_of(g_key.pwd);
}

}  // namespace logbook
