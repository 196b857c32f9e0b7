#include "report/cp866_text.h"

#include <cstring>

#include "logfile/report.h"

namespace report {

std::string_view record_field(const char* field, std::size_t size) {
  const void* nul = std::memchr(field, '\0', size);
  std::size_t len = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : size;
  return logfile::trim_right(std::string_view(field, len));
}

std::string_view entry_field(const std::string& entry, std::size_t value_start) {
  std::string_view v = logfile::entry_value(entry, value_start);
  v = v.substr(0, v.find('\0'));
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return logfile::trim_right(v);
}

}  // namespace report
