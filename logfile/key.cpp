#include "logfile/key.h"

#include <cstring>

#include "base/ascii.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "logfile/text_mode.h"

namespace logfile {

namespace {

std::string refusal(const char* program, const char* source, const std::string& why) {
  return base::format(_("%s: the scramble key %s cannot be used: %s. Give at most 31 characters, the first "
                        "eight of them printable letters."),
                      program, source, why.c_str());
}

}  // namespace

Key key_of(const char* buffer) {
  Key k;
  std::memcpy(k.bytes.data(), buffer, kScrambled);
  return k;
}

int key_fault(const Key& key) {
  bool all_zero = true;
  for (unsigned char b : key.bytes) all_zero = all_zero && b == 0;
  if (all_zero) return -1;
  for (std::size_t col = 0; col < kScrambled; ++col) {
    for (unsigned char ch = '0'; ch <= '9'; ++ch) {
      unsigned char plain = col == 3 ? ' ' : ch;
      auto stored = static_cast<unsigned char>(plain ^ key.bytes[col]);
      if (breaks_line(stored) || (col == 0 && con::is_digit(stored))) return static_cast<int>(col);
    }
  }
  return -1;
}

KeyChoice choose_key(const char* setting, const char* arg, const char* program, const char* arg_source) {
  KeyChoice out;
  std::memcpy(out.buffer, kBuiltinKey, kScrambled);
  auto refuse = [&](const char* source, const std::string& why) {
    out.error = refusal(program, source, why);
    std::memset(out.buffer, 0, sizeof out.buffer);
    std::memcpy(out.buffer, kBuiltinKey, kScrambled);
    out.key = key_of(out.buffer);
    return out;
  };
  if (setting != nullptr && *setting == '\0') setting = nullptr;  // set but empty: as if unset
  // An argument that covers every scrambled column leaves nothing of the setting in force: it is neither
  // taken nor checked.
  if (arg != nullptr && std::strlen(arg) >= kScrambled) setting = nullptr;
  const std::string setting_source = base::format(_("from %s"), kKeyVariable);
  const char* sources[2] = {setting, arg};
  const char* names[2] = {setting_source.c_str(), arg_source};
  for (int s = 0; s < 2; ++s) {
    if (sources[s] == nullptr) continue;
    std::size_t len = std::strlen(sources[s]);
    if (len > kKeyMax) return refuse(names[s], _("it is longer than 31 characters"));
    // The value with its NUL over the start of the buffer; the bytes behind keep their values.
    std::memcpy(out.buffer, sources[s], len + 1);
  }
  out.key = key_of(out.buffer);
  int col = key_fault(out.key);
  if (col < 0) return out;
  // Blame the value that supplied the faulty column: the argument covers its length and its NUL.
  const char* name =
      (arg != nullptr && static_cast<std::size_t>(col) <= std::strlen(arg)) ? names[1] : names[0];
  return refuse(name, base::format(_("in column %d of a log line it would turn the number or the time into a "
                                     "line break, an end-of-file mark or digits that read back unscrambled"),
                                   col + 1));
}

}  // namespace logfile
