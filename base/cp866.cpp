#include "base/cp866.h"

namespace con {

namespace {
struct GlyphTable {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> len{};
  GlyphTable() {
    for (int b = 0; b < 256; ++b) {
      char32_t u = kCp866ToUnicode[b];
      auto& o = bytes[b];
      if (u < 0x80) {
        o[0] = static_cast<char>(u);
        len[b] = 1;
      } else if (u < 0x800) {
        o[0] = static_cast<char>(0xC0 | (u >> 6));
        o[1] = static_cast<char>(0x80 | (u & 0x3F));
        len[b] = 2;
      } else {
        o[0] = static_cast<char>(0xE0 | (u >> 12));
        o[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        o[2] = static_cast<char>(0x80 | (u & 0x3F));
        len[b] = 3;
      }
    }
  }
};
const GlyphTable& glyphs() {
  static const GlyphTable t;
  return t;
}
}  // namespace

std::string_view cp866_glyph_utf8(std::uint8_t b) {
  return {glyphs().bytes[b].data(), glyphs().len[b]};
}

std::string utf8_to_cp866(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    int b = unicode_to_cp866(next_utf8(utf8, i));
    if (b >= 0) out.push_back(static_cast<char>(b));
  }
  return out;
}

std::string cp866_to_utf8(std::string_view cp866) {
  std::string out;
  for (char c : cp866) out += cp866_glyph_utf8(static_cast<std::uint8_t>(c));
  return out;
}

}  // namespace con
