// The member records' and the log's CP866 bytes as text: a record field up to its NUL, and any CP866
// bytes as UTF-8 (every byte through the code page's table, so control bytes show as their PC glyphs and
// never reach a terminal as controls).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "base/cp866.h"

namespace report {

// A NUL-padded record field of `size` bytes: its bytes up to the first NUL (all of them when it holds
// none), trailing blanks trimmed.
std::string_view record_field(const char* field, std::size_t size);

template <std::size_t N>
std::string_view record_field(const char (&field)[N]) {
  return record_field(field, N);
}

// An entry string's value (from value_start on) up to its first NUL, blanks trimmed on both sides.
std::string_view entry_field(const std::string& entry, std::size_t value_start);

// CP866 bytes as UTF-8: the code page's own conversion.
using con::cp866_to_utf8;

}  // namespace report
