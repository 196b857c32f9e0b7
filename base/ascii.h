// Character classes of plain ASCII, the one home of the digit, letter and end-of-data rules: the program's
// fields, its log file and its key checks all take only ASCII digits and Latin letters as such, whatever the
// locale says, and every byte above 127 is a CP866 character, never a digit or a Latin letter.
#pragma once

namespace con {

inline constexpr int kEndOfData = 0x1A;  // Ctrl+Z: a DOS text file's data ends at this byte

constexpr bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_upper(int c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool is_lower(int c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool is_letter(int c) {
  return is_upper(c) || is_lower(c);
}
constexpr bool is_hex_digit(int c) {
  return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace con
