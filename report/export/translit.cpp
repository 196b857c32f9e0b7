#include "report/export/translit.h"

#include <array>

#include "base/ascii.h"

namespace report {

namespace {

// Small letters а to я in alphabet order (CP866 0xA0-0xAF, then 0xE0-0xEF), as ICAO Doc 9303 writes them.
constexpr std::array<std::string_view, 32> kLetters = {
    "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "i",    "k",  "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "ie", "y", "",  "e", "iu", "ia"};

// CP866 0xF0-0xF7: Ё ё Є є Ї ї Ў ў.
constexpr std::array<std::string_view, 4> kExtraLetters = {"e", "ie", "i", "u"};

constexpr unsigned char kNoBreakSpace = 0xFF;

struct Letter {
  std::string_view small;  // empty view with capital false: not a letter
  bool capital = false;
  bool letter = false;
};

Letter letter_of(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return {kLetters[b - 0x80], true, true};
  if (b >= 0xA0 && b <= 0xAF) return {kLetters[b - 0xA0], false, true};
  if (b >= 0xE0 && b <= 0xEF) return {kLetters[b - 0xE0 + 16], false, true};
  if (b >= 0xF0 && b <= 0xF7) return {kExtraLetters[(b - 0xF0) / 2], (b & 1) == 0, true};
  return {};
}

bool is_small_letter(unsigned char b) {
  Letter l = letter_of(b);
  return (l.letter && !l.capital) || con::is_lower(b);
}

}  // namespace

std::string transliterate(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (std::size_t i = 0; i < cp866.size(); ++i) {
    auto b = static_cast<unsigned char>(cp866[i]);
    if (b >= 0x20 && b < 0x7F) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    if (b == kNoBreakSpace) {
      out.push_back(' ');
      continue;
    }
    Letter l = letter_of(b);
    if (!l.letter) {
      out.push_back('?');
      continue;
    }
    bool title =
        l.capital && i + 1 < cp866.size() && is_small_letter(static_cast<unsigned char>(cp866[i + 1]));
    for (std::size_t k = 0; k < l.small.size(); ++k) {
      char c = l.small[k];
      bool upper = l.capital && (k == 0 || !title);
      out.push_back(upper ? static_cast<char>(c - 'a' + 'A') : c);
    }
  }
  return out;
}

}  // namespace report
