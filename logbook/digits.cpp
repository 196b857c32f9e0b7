#include "logbook/digits.h"

#include <cstring>
#include <string_view>

#include "logfile/entry_check.h"

namespace logbook {

long read_num(const char* s, int n) {
  return logfile::entry_number(std::string_view(s, strnlen(s, n < 0 ? 0 : static_cast<std::size_t>(n))));
}

void put3(char* s, long v) {
  long r = ((v % 1000) + 1000) % 1000;
  s[0] = static_cast<char>('0' + r / 100);
  s[1] = static_cast<char>('0' + r / 10 % 10);
  s[2] = static_cast<char>('0' + r % 10);
}

}  // namespace logbook
