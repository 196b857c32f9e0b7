// Turns the bytes a terminal sends for keystrokes into PC key codes (scan code in the high byte). Pure: it
// knows nothing of terminals or time; the driver feeds it bytes and tells it when the Esc delay ran out.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/types.h"

namespace con {

class KeyDecoder {
 public:
  // Starts with the sequences that common terminals send (xterm, VT220, rxvt, the Linux console, tmux),
  // whatever their terminfo entries say.
  KeyDecoder();

  // Registers (or replaces) the key of an escape sequence, e.g. a terminfo key string. Only sequences that
  // begin with ESC and have at least one byte after it are taken; single bytes keep their fixed meaning.
  void add(std::string_view seq, u16 key);

  // Bytes of 0x80 and above are single characters of an 8-bit character set: map[b - 0x80] is the CP866
  // byte of b, or -1 when CP866 lacks it. Without a map (the default) such bytes are read as UTF-8.
  void set_high_byte_map(const std::array<short, 128>& map);

  // Feeds bytes as they arrive; every completed keystroke is appended to out.
  void feed(std::string_view bytes, std::vector<u16>& out);
  void feed(u8 byte, std::vector<u16>& out);

  // No byte came within the Esc delay: a lone ESC is the Esc key, an unfinished sequence or character is
  // dropped.
  void timeout(std::vector<u16>& out);

  // True while bytes are held back waiting for the rest of a sequence or character.
  bool pending() const { return !esc_.empty() || utf8_need_ > 0; }

 private:
  enum class Match { kKey, kPrefix, kNone };
  Match lookup(u16* key) const;
  void feed_esc(u8 byte, std::vector<u16>& out);
  void feed_utf8(u8 byte, std::vector<u16>& out);
  void start(u8 byte, std::vector<u16>& out);
  bool complete_unknown() const;

  std::vector<std::pair<std::string, u16>> seqs_;  // sorted by sequence
  std::string esc_;                                // an escape sequence being read, ESC first
  char32_t utf8_ = 0;                              // a UTF-8 character being read
  int utf8_need_ = 0, utf8_len_ = 0;
  bool drop_char_ = false;  // the character being read follows ESC (Alt held): it is no keystroke
  bool have_map_ = false;
  std::array<short, 128> high_{};
};

}  // namespace con
