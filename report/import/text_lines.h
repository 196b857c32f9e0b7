// The small text rules both readers share: upper case of ASCII letters, blanks and tabs trimmed, a
// value split at blanks, tabs and commas.
#pragma once
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace report::import {

std::string upper_ascii(std::string_view s);
bool same_upper(std::string_view a, std::string_view upper);      // a, in any case, is the upper-case upper
bool same_ignoring_case(std::string_view a, std::string_view b);  // ASCII letters in either case
std::string_view trim(std::string_view s);                        // blanks, tabs, CR
std::size_t count_lines_ends(std::string_view s);                 // the LFs in s
// The words of a line: the first kKept of them, and how many there are in all. A value, so that taking a
// line apart allocates nothing.
struct Words {
  static constexpr std::size_t kKept = 16;
  std::array<std::string_view, kKept> kept{};
  std::size_t count = 0;
  std::string_view operator[](std::size_t i) const { return kept[i]; }
  std::size_t size() const { return count; }
  std::string_view back() const { return kept[std::min(count, kKept) - 1]; }
};

// s split at blanks and tabs, and at commas too when commas.
Words words(std::string_view s, bool commas = false);

}  // namespace report::import
