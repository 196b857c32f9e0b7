// The terminal's character set: the bytes it shows for each CP866 code, and the CP866 code of each byte it
// sends. Terminals speak UTF-8; a locale that names an 8-bit character set (KOI8-R, ISO 8859-5, ...) gets
// tables of its own, and C, POSIX or an unusable locale counts as UTF-8, so that glyphs are never blanks.
#pragma once
#include <array>
#include <functional>

#include "console/types.h"

namespace con {

struct GlyphMap {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<u8, 256> len{};
};

struct Charset {
  bool utf8 = true;
  GlyphMap glyphs;
  std::array<short, 128> input{};  // 8-bit sets: the CP866 code of input byte 0x80 + i, or -1
};

Charset utf8_charset();

// An 8-bit set given by its converters: the byte of a Unicode character (-1 when the set lacks it) and the
// Unicode character of a byte (-1 when none). Glyphs the set lacks are drawn as the nearest ASCII.
Charset eight_bit_charset(const std::function<int(char32_t)>& to_byte,
                          const std::function<long(u8)>& from_byte);

// The set the locale (LC_ALL, LC_CTYPE, LANG) names. The process's own locale is left as it was, so that
// character classes and case mapping stay plain ASCII.
Charset terminal_charset();

}  // namespace con
