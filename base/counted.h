// "1 line", "2 lines": a count with its noun, for every message, note and summary of both programs, in the
// language of tr (Russian takes three forms: 1 строка, 2 строки, 5 строк).
#pragma once
#include <cstddef>
#include <string>

#include "base/tr.h"

namespace base {

inline std::string counted(std::size_t n, const char* one, const char* many, const Tr& tr = Tr::locale()) {
  return std::to_string(n) + " " + tr.plural(one, many, static_cast<unsigned long>(n));
}

}  // namespace base
