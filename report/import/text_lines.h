// The small text rules both readers share: upper case of ASCII letters, blanks and tabs trimmed, a
// value split at blanks, tabs and commas.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace report::import {

std::string upper_ascii(std::string_view s);
bool same_upper(std::string_view a, std::string_view upper);  // a, in any case, is the upper-case upper
std::string_view trim(std::string_view s);                    // blanks, tabs, CR
// s split at blanks and tabs, and at commas too when commas.
std::vector<std::string_view> words(std::string_view s, bool commas = false);

}  // namespace report::import
