#include "report/judge_entry.h"

#include <cstring>

#include "console/ascii.h"
#include "console/cp866.h"

namespace report::judge {

std::vector<std::string> member_names(const logfile::Report& report) {
  std::vector<std::string> names;
  for (const logfile::Member& m : report.members) {
    const char* end = static_cast<const char*>(std::memchr(m.full_name, '\0', sizeof m.full_name));
    std::string_view name(m.full_name,
                          end ? static_cast<std::size_t>(end - m.full_name) : sizeof m.full_name);
    name = logfile::trim_right(name);
    if (!name.empty()) names.push_back(con::cp866_to_utf8(name));
  }
  return names;
}

std::string member_list(const logfile::Report& report) {
  std::string out;
  for (const std::string& n : member_names(report)) out += (out.empty() ? "" : "; ") + n;
  return out;
}

long entry_number(const std::string& entry, std::size_t value_start) {
  std::string_view v = logfile::entry_value(entry, value_start);
  std::size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  bool negative = i < v.size() && v[i] == '-';
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  long n = 0;
  for (; i < v.size() && con::is_digit(v[i]) && n < 1000000000L; ++i) n = n * 10 + (v[i] - '0');
  return negative ? -n : n;
}

}  // namespace report::judge
