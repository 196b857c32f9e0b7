#include "base/shown_name.h"

#include <cstddef>

namespace base {

namespace {

void append_escaped(std::string& out, unsigned char c) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

// The length of the well-formed UTF-8 sequence at the start of s (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when it is none.
std::size_t utf8_sequence(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = byte(0);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  if (byte(1) < lo || byte(1) > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

}  // namespace

std::string shown_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    auto c = static_cast<unsigned char>(name[0]);
    std::size_t n = utf8_sequence(name);
    bool control = n == 1 && (c < 0x20 || c == 0x7F);
    // U+0080-U+009F are C1 controls: C2 80 to C2 9F.
    bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(name[1]) < 0xA0;
    if (n == 0 || control || c1) {
      std::size_t bytes = c1 ? 2 : 1;
      for (std::size_t i = 0; i < bytes; ++i) append_escaped(out, static_cast<unsigned char>(name[i]));
      name.remove_prefix(bytes);
      continue;
    }
    out.append(name.substr(0, n));
    name.remove_prefix(n);
  }
  return out;
}

}  // namespace base
