#include "logbook/digits.h"

#include "console/ascii.h"

namespace logbook {

namespace {
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

long read_num(const char* s, int n) {
  int i = 0;
  while (i < n && is_blank(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned long v = 0;  // wraps on a run of digits too long for a long, where atol has no defined result
  for (; i < n && con::is_digit(s[i]); ++i) v = v * 10 + static_cast<unsigned long>(s[i] - '0');
  return static_cast<long>(negative ? 0 - v : v);
}

void put3(char* s, long v) {
  long r = ((v % 1000) + 1000) % 1000;
  s[0] = static_cast<char>('0' + r / 100);
  s[1] = static_cast<char>('0' + r / 10 % 10);
  s[2] = static_cast<char>('0' + r % 10);
}

}  // namespace logbook
