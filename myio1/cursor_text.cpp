// The text cursor's shape and the string routines for blank handling.
#include "myio1/cursor_text.h"

#include <cstring>

#include "console/conio.h"

namespace myio1 {

// Start line 6 to end line 7: the underline cursor of an 8-line cell. A start below the end shows none.
void cur_on() {
  con::set_cursor_shape(6, 7);
}
void cur_off() {
  con::set_cursor_shape(1, 0);
}

namespace {
bool blank_or_control(unsigned char c) {
  return c == ' ' || c < 32 || c == 127;
}
}  // namespace

u8 lastch(const char* text) {
  // The length is taken in 8 bits; text[0] is never examined.
  u8 i = static_cast<u8>(std::strlen(text));
  while (i > 0 && blank_or_control(static_cast<unsigned char>(text[i]))) --i;
  return i;
}

namespace {
std::size_t without_trailing_blanks(const char* text, std::size_t size) {
  std::size_t n = strnlen(text, size);
  while (n > 0 && blank_or_control(static_cast<unsigned char>(text[n - 1]))) --n;
  return n;
}
}  // namespace

bool same_text(const char* a, std::size_t a_size, const char* b, std::size_t b_size) {
  std::size_t n = without_trailing_blanks(a, a_size);
  return n == without_trailing_blanks(b, b_size) && std::memcmp(a, b, n) == 0;
}

void lefts(char* text) {
  std::size_t n = std::strlen(text);
  for (std::size_t k = 1; k < n && text[0] == ' '; ++k) {
    std::memmove(text, text + 1, n - 1);
    text[n - 1] = ' ';
  }
}

void strcut(int n, const char* src, char* rest, char* head) {
  // A cut beyond the end of src takes all of it into head and leaves rest empty.
  std::size_t len = std::strlen(src);
  std::size_t k = n < 0 ? 0 : static_cast<std::size_t>(n);
  if (k > len) k = len;
  std::memcpy(head, src, k);
  head[k] = '\0';
  std::memmove(rest, src + k, len - k + 1);
}

}  // namespace myio1
