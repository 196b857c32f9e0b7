// The name nearest to a mistyped one, for the messages that name what the user may have meant: "unknown
// command 'shwo' (did you mean 'show'?)".
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The number of single-character edits (insert, delete, replace, or swap two neighbours) from a to b.
std::size_t edit_distance(std::string_view a, std::string_view b);

// Of names, the one nearest to typed: within two edits, and within a third of typed's length rounded up;
// the first of equally near ones. Empty when none is near enough.
std::string nearest_name(std::string_view typed, const std::vector<std::string>& names);

}  // namespace report
