// "1 line", "2 lines": a count with its noun, for the messages and summaries of every subcommand.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace report {

inline std::string counted(std::size_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

}  // namespace report
