#include "report/cp866_text.h"

#include <cstring>

#include "console/cp866.h"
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

std::string cp866_to_utf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char c : cp866) {
    char32_t u = con::kCp866ToUnicode[static_cast<unsigned char>(c)];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

}  // namespace report
