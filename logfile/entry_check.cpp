#include "logfile/entry_check.h"

#include <cstring>

#include "base/ascii.h"

namespace logfile {

namespace {
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A name's characters up to its last one that is neither a blank nor a control character: a name of
// blanks, as Enter on an empty field stores it, has none.
std::size_t name_length(const char* s, std::size_t size) {
  std::size_t n = strnlen(s, size);
  while (n > 0 && (static_cast<unsigned char>(s[n - 1]) <= ' ' || s[n - 1] == 127)) --n;
  return n;
}
}  // namespace

std::int16_t entry_number(std::string_view value) {
  return read_entry_number(value).value_or(0);
}

std::optional<std::int16_t> read_entry_number(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && is_space(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i == value.size() || !con::is_digit(value[i])) return std::nullopt;
  // Unsigned arithmetic wraps as the program's 16-bit integers do and cannot overflow.
  std::uint32_t v = 0;
  for (; i < value.size() && con::is_digit(value[i]); ++i)
    v = v * 10u + static_cast<std::uint32_t>(value[i] - '0');
  if (negative) v = 0u - v;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFFu));
}

std::vector<EntryProblem> entry_problems(const Report& report) {
  std::vector<EntryProblem> problems;
  const Member& m = report.members[0];
  if (name_length(m.full_name, sizeof m.full_name) < 5) problems.push_back({EntryFault::short_name});
  if (m.birth_date[2] != '.' || m.birth_date[5] != '.') problems.push_back({EntryFault::birth_date});
  int place = entry_number(entry_value(report.position, kPositionValue));
  if (place < 1 || place > 35) problems.push_back({EntryFault::position, place});
  int points = entry_number(entry_value(report.rezult, kRezultValue));
  if (points < 1 || points > 400) problems.push_back({EntryFault::claimed_points, points});
  std::string_view call = entry_value(report.call, kCallValue);
  call = call.substr(0, call.find('\0'));  // the program holds the value as a C string
  if (call.empty() || call[0] == ' ')
    problems.push_back({EntryFault::no_call});
  else if (team_call(report) == "NONE")
    problems.push_back({EntryFault::call_none});
  return problems;
}

}  // namespace logfile
