// The key code a PC keyboard gives for a character: the US layout for ASCII, the Russian layout (ЙЦУКЕН)
// for the CP866 Cyrillic letters.
#include "console/keys.h"

namespace con {

// Scan codes of the PC keys, indexed by the unshifted ASCII character they type.
namespace {
struct KeyScan {
  char plain, shifted;
  u8 scan;
};
constexpr KeyScan kKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39}};

u8 scan_of_ascii(char c) {
  for (const KeyScan& k : kKeys)
    if (k.plain == c || k.shifted == c) return k.scan;
  return 0;
}

// The Latin key that carries each Cyrillic capital А..Я on the Russian layout.
constexpr char kRussianKeys[32] = {'f', ',', 'd', 'u', 'l', 't', ';', 'p',  'b', 'q', 'r',
                                   'k', 'v', 'y', 'j', 'g', 'h', 'c', 'n',  'e', 'a', '[',
                                   'w', 'x', 'i', 'o', ']', 's', 'm', '\'', '.', 'z'};
}  // namespace

u16 key_for_char(u8 ch) {
  switch (ch) {
    case 13:
      return kEnter;
    case 27:
      return kEsc;
    case 8:
      return kBackspace;
    case 9:
      return kTab;
    case 0:
      return 0;
    default:
      break;
  }
  u8 scan = 0;
  if (ch >= 1 && ch <= 26) {
    scan = scan_of_ascii(static_cast<char>('a' + ch - 1));
  } else if (ch == 28) {
    scan = 0x2B;
  } else if (ch == 29) {
    scan = 0x1B;
  } else if (ch == 30) {
    scan = 0x07;
  } else if (ch == 31) {
    scan = 0x0C;
  } else if (ch < 128) {
    scan = scan_of_ascii(static_cast<char>(ch));
  } else if (ch >= 0x80 && ch <= 0x9F) {  // А..Я
    scan = scan_of_ascii(kRussianKeys[ch - 0x80]);
  } else if (ch >= 0xA0 && ch <= 0xAF) {  // а..п
    scan = scan_of_ascii(kRussianKeys[ch - 0xA0]);
  } else if (ch >= 0xE0 && ch <= 0xEF) {  // р..я
    scan = scan_of_ascii(kRussianKeys[ch - 0xE0 + 16]);
  } else if (ch == 0xF0 || ch == 0xF1) {  // Ё ё
    scan = 0x29;
  }
  return static_cast<u16>((scan << 8) | ch);
}

}  // namespace con
