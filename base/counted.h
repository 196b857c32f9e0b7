// "1 line", "2 lines": a count with its noun, for every message, note and summary of both programs.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

inline std::string counted(std::size_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

}  // namespace base
