// The SHA-256 of a file's bytes, by which the log robot stores and names every submission.
#pragma once
#include <string>
#include <string_view>

namespace report::serve {

// 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace report::serve
