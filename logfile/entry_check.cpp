#include "logfile/entry_check.h"

#include <cstring>

namespace logfile {

namespace {
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

std::int16_t entry_number(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && is_space(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  // Unsigned arithmetic wraps as the program's 16-bit integers do and cannot overflow.
  std::uint32_t v = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    v = v * 10u + static_cast<std::uint32_t>(value[i] - '0');
  if (negative) v = 0u - v;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFFu));
}

std::vector<EntryProblem> entry_problems(const Report& report) {
  std::vector<EntryProblem> problems;
  const Member& m = report.members[0];
  if (strnlen(m.full_name, sizeof m.full_name) < 5) problems.push_back({EntryFault::short_name});
  if (m.birth_date[2] != '.' || m.birth_date[5] != '.') problems.push_back({EntryFault::birth_date});
  int place = entry_number(entry_value(report.position, kPositionValue));
  if (place < 1 || place > 35) problems.push_back({EntryFault::position, place});
  int points = entry_number(entry_value(report.rezult, kRezultValue));
  if (points < 1 || points > 400) problems.push_back({EntryFault::claimed_points, points});
  std::string_view call = entry_value(report.call, kCallValue);
  call = call.substr(0, call.find('\0'));  // the program holds the value as a C string
  if (trim_right(call).empty())
    problems.push_back({EntryFault::no_call});
  else if (call[0] == 'N')
    problems.push_back({EntryFault::call_begins_n});
  return problems;
}

}  // namespace logfile
