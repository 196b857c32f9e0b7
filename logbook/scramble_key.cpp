#include "logbook/scramble_key.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "logbook/log.h"

namespace logbook {

namespace {
bool breaks_line(unsigned char b) {
  return b == 0 || b == '\n' || b == '\r' || b == 0x1A;
}
bool is_digit(unsigned char b) {
  return b >= '0' && b <= '9';
}

std::string refusal(const char* source, const char* why) {
  return std::string("logbook: the scramble key ") + source + " cannot be used: " + why +
         ". Give at most 31 characters, the first eight of them printable letters.";
}
}  // namespace

int key_fault(const char* key) {
  const auto* k = reinterpret_cast<const unsigned char*>(key);
  bool all_zero = true;
  for (int i = 0; i < 8; ++i) all_zero = all_zero && k[i] == 0;
  if (all_zero) return -1;
  for (int col = 0; col < 8; ++col) {
    for (unsigned char ch = '0'; ch <= '9'; ++ch) {
      unsigned char plain = col == 3 ? ' ' : ch;
      auto stored = static_cast<unsigned char>(plain ^ k[col]);
      if (breaks_line(stored) || (col == 0 && is_digit(stored))) return col;
    }
  }
  return -1;
}

bool choose_key(const char* arg, std::string* error) {
  std::memset(pwd, 0, sizeof pwd);
  std::memcpy(pwd, kBuiltinKey, 8);
  const char* setting = std::getenv(kKeyVariable);
  if (setting != nullptr && *setting == '\0') setting = nullptr;  // set but empty: as if unset
  const char* sources[2] = {setting, arg};
  const char* names[2] = {"from LOGBOOK_KEY", "given as the first argument"};
  for (int s = 0; s < 2; ++s) {
    if (sources[s] == nullptr) continue;
    std::size_t len = std::strlen(sources[s]);
    if (len > kKeyMax) {
      if (error) *error = refusal(names[s], "it is longer than 31 characters");
      std::memcpy(pwd, kBuiltinKey, 8);
      return false;
    }
    // The key with its NUL over the start of the buffer; the bytes behind keep their values.
    std::memcpy(pwd, sources[s], len + 1);
  }
  int col = key_fault(pwd);
  if (col < 0) return true;
  // Blame the key that supplied the faulty column: the argument covers its length and its NUL.
  const char* name =
      (arg != nullptr && static_cast<std::size_t>(col) <= std::strlen(arg)) ? names[1] : names[0];
  if (error)
    *error = refusal(name, ("in column " + std::to_string(col + 1) +
                            " of a log line it would turn the number or the time into a line break, an "
                            "end-of-file mark or digits that read back unscrambled")
                               .c_str());
  std::memset(pwd, 0, sizeof pwd);
  std::memcpy(pwd, kBuiltinKey, 8);
  return false;
}

}  // namespace logbook
