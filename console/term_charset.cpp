#include "console/term_charset.h"

#include <langinfo.h>
#include <strings.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "base/cp866.h"

namespace con {

namespace {

// The ASCII stand-in for a glyph that an 8-bit set lacks: lines for the frames, '#' for shades and blocks.
char ascii_stand_in(u8 b) {
  switch (b) {
    case 0xC4:
    case 0xCD:
      return '-';
    case 0xB3:
    case 0xBA:
      return '|';
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return '#';
    default:
      return b >= 0xB3 && b <= 0xDA ? '+' : '?';
  }
}

bool is_utf8_codeset(const char* cs) {
  return strcasecmp(cs, "UTF-8") == 0 || strcasecmp(cs, "utf8") == 0;
}

}  // namespace

Charset utf8_charset() {
  Charset c;
  for (int b = 0; b < 256; ++b) {
    std::string_view g = cp866_glyph_utf8(static_cast<u8>(b));
    std::memcpy(c.glyphs.bytes[b].data(), g.data(), g.size());
    c.glyphs.len[b] = static_cast<u8>(g.size());
  }
  c.input.fill(-1);
  return c;
}

Charset eight_bit_charset(const std::function<int(char32_t)>& to_byte,
                          const std::function<long(u8)>& from_byte) {
  Charset c;
  c.utf8 = false;
  for (int b = 0; b < 256; ++b) {
    int t = to_byte(kCp866ToUnicode[b]);
    // Never a control byte on the screen: a set that lacks the glyph gets its stand-in.
    bool usable = (t >= 0x20 && t < 0x7F) || (t >= 0xA0 && t <= 0xFF);
    c.glyphs.bytes[b][0] = usable ? static_cast<char>(t) : ascii_stand_in(static_cast<u8>(b));
    c.glyphs.len[b] = 1;
  }
  for (int i = 0; i < 128; ++i) {
    long u = from_byte(static_cast<u8>(0x80 + i));
    int code = u < 0 ? -1 : unicode_to_cp866(static_cast<char32_t>(u));
    c.input[i] = static_cast<short>(code >= 0x80 ? code : -1);
  }
  return c;
}

Charset terminal_charset() {
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = now ? now : "C";
  Charset result = utf8_charset();
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* cs = nl_langinfo(CODESET);
    bool ascii = std::strcmp(cs, "ANSI_X3.4-1968") == 0 || std::strcmp(cs, "ASCII") == 0;
    if (!is_utf8_codeset(cs) && !ascii && MB_CUR_MAX == 1) {
      result = eight_bit_charset(
          [](char32_t u) {
            char buf[MB_LEN_MAX];
            std::mbstate_t st{};
            std::size_t n = std::wcrtomb(buf, static_cast<wchar_t>(u), &st);
            return n == 1 ? static_cast<int>(static_cast<unsigned char>(buf[0])) : -1;
          },
          [](u8 b) {
            char c = static_cast<char>(b);
            wchar_t w = 0;
            std::mbstate_t st{};
            return std::mbrtowc(&w, &c, 1, &st) == 1 ? static_cast<long>(w) : -1L;
          });
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return result;
}

}  // namespace con
