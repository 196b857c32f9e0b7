#include "console/keydecode.h"

#include <algorithm>
#include <span>

#include "base/cp866.h"
#include "console/keys.h"

namespace con {

namespace {
constexpr char kEscChar = '\x1b';
// Longer than any key sequence: a run this long that is still open is no keystroke and is skipped.
constexpr std::size_t kMaxSequence = 32;

struct Builtin {
  const char* seq;
  u16 key;
};
// What terminals send whether or not their terminfo entry lists it, by the terminal and the document it
// follows.
//
// xterm, by its control sequences (ctlseqs), "PC-Style Function Keys": the cursor keys and Home and End in
// normal (CSI) and application (SS3) mode, F1 to F4 as SS3 P to S, F5 to F10 as CSI n ~, Ctrl with a cursor
// key as CSI 1 ; 5 A (modifyCursorKeys 2, the default), Shift+F6 as CSI 17 ; 2 ~, and keypad Enter in
// application mode.
constexpr Builtin kXterm[] = {
    {"\x1b[A", kUp},          {"\x1bOA", kUp},    {"\x1b[B", kDown},      {"\x1bOB", kDown},
    {"\x1b[C", kRight},       {"\x1bOC", kRight}, {"\x1b[D", kLeft},      {"\x1bOD", kLeft},
    {"\x1b[H", kHome},        {"\x1bOH", kHome},  {"\x1b[F", kEnd},       {"\x1bOF", kEnd},
    {"\x1bOP", kF1},          {"\x1bOQ", kF2},    {"\x1bOR", kF3},        {"\x1bOS", kF4},
    {"\x1b[15~", kF5},        {"\x1b[17~", kF6},  {"\x1b[18~", fkey(7)},  {"\x1b[19~", fkey(8)},
    {"\x1b[20~", fkey(9)},    {"\x1b[21~", kF10}, {"\x1b[1;5A", kCtrlUp}, {"\x1b[1;5B", kCtrlDown},
    {"\x1b[17;2~", kShiftF6}, {"\x1bOM", kEnter}};
// Older xterm, and xterm with modifyCursorKeys 0: the modifier as the first parameter, in either cursor mode.
constexpr Builtin kOldXterm[] = {
    {"\x1b[5A", kCtrlUp}, {"\x1b[5B", kCtrlDown}, {"\x1bO5A", kCtrlUp}, {"\x1bO5B", kCtrlDown}};
// The VT220's editing keypad, Find, Insert, Remove, Select, Prev and Next as CSI 1 ~ to CSI 6 ~, which the
// Linux console's default keymap follows with Home for Find and End for Select.
constexpr Builtin kVt220[] = {{"\x1b[1~", kHome}, {"\x1b[2~", kIns},  {"\x1b[3~", kDel},
                              {"\x1b[4~", kEnd},  {"\x1b[5~", kPgUp}, {"\x1b[6~", kPgDn}};
// The Linux console's default keymap (as its terminfo entry lists it): F1 to F5 as CSI [ A to CSI [ E.
constexpr Builtin kLinux[] = {
    {"\x1b[[A", kF1}, {"\x1b[[B", kF2}, {"\x1b[[C", kF3}, {"\x1b[[D", kF4}, {"\x1b[[E", kF5}};
// rxvt, by its Technical Reference, "Key Codes": Home and End as CSI 7 ~ and CSI 8 ~, F1 to F4 as CSI 11 ~ to
// CSI 14 ~, Ctrl+Up and Ctrl+Down as SS3 a and SS3 b.
constexpr Builtin kRxvt[] = {{"\x1b[7~", kHome},  {"\x1b[8~", kEnd},    {"\x1b[11~", kF1},
                             {"\x1b[12~", kF2},   {"\x1b[13~", kF3},    {"\x1b[14~", kF4},
                             {"\x1bOa", kCtrlUp}, {"\x1bOb", kCtrlDown}};

constexpr std::span<const Builtin> kBuiltins[] = {kXterm, kOldXterm, kVt220, kLinux, kRxvt};

bool is_final(u8 b) {
  return b >= 0x40 && b <= 0x7E;
}
}  // namespace

KeyDecoder::KeyDecoder() {
  for (std::span<const Builtin> table : kBuiltins)
    for (const Builtin& b : table) add(b.seq, b.key);
}

void KeyDecoder::add(std::string_view seq, u16 key) {
  if (seq.size() < 2 || seq[0] != kEscChar || key == 0) return;
  auto it = std::lower_bound(seqs_.begin(), seqs_.end(), seq,
                             [](const auto& e, std::string_view s) { return e.first < s; });
  if (it != seqs_.end() && it->first == seq) {
    it->second = key;
  } else {
    seqs_.insert(it, {std::string(seq), key});
  }
}

void KeyDecoder::set_high_byte_map(const std::array<short, 128>& map) {
  high_ = map;
  have_map_ = true;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<u16>& out) {
  for (char c : bytes) feed(static_cast<u8>(c), out);
}

void KeyDecoder::feed(u8 byte, std::vector<u16>& out) {
  if (!esc_.empty()) {
    feed_esc(byte, out);
  } else if (utf8_need_ > 0) {
    feed_utf8(byte, out);
  } else {
    start(byte, out);
  }
}

void KeyDecoder::timeout(std::vector<u16>& out) {
  if (esc_.size() == 1) out.push_back(kEsc);
  esc_.clear();
  utf8_need_ = 0;
  drop_char_ = false;
}

// Precondition: a sequence is open (esc_ holds ESC and at least one byte after it).
KeyDecoder::Match KeyDecoder::lookup(u16* key) const {
  auto it = std::lower_bound(seqs_.begin(), seqs_.end(), esc_,
                             [](const auto& e, const std::string& s) { return e.first < s; });
  if (it == seqs_.end()) return Match::kNone;
  if (it->first == esc_) {
    *key = it->second;
    return Match::kKey;
  }
  return it->first.starts_with(esc_) ? Match::kPrefix : Match::kNone;
}

// By the grammar of control sequences (ECMA-48, 5.4): CSI ends with its final byte, 0x40 to 0x7E; the Linux
// console's F1 to F5, CSI [ and a letter, take one byte after the second '['; SS3 ends with a final byte
// after optional parameters (older xterm's SS3 5 A); ESC followed by any other byte is that key with Alt
// held, as xterm (metaSendsEscape), rxvt and the Linux console send Alt. Precondition: esc_ holds ESC and at
// least one byte after it.
bool KeyDecoder::complete_unknown() const {
  if (esc_.size() < 3) return esc_[1] != '[' && esc_[1] != 'O';
  if (esc_[1] == '[' && esc_[2] == '[') return esc_.size() >= 4;
  return is_final(static_cast<u8>(esc_.back()));
}

// Precondition: a sequence is open (esc_ holds at least the ESC).
void KeyDecoder::feed_esc(u8 byte, std::vector<u16>& out) {
  if (esc_.size() == 1) {
    if (byte == 0x1B) {  // Esc twice: the first stands alone, the second may begin a sequence
      out.push_back(kEsc);
      return;
    }
    if (byte >= 0x80) {  // Alt with a non-ASCII character: no key of ours
      esc_.clear();
      if (have_map_) return;
      drop_char_ = true;
      start(byte, out);
      return;
    }
  } else if (byte < 0x20 || byte >= 0x7F) {
    // A control byte or a non-ASCII byte cannot continue a sequence: what came before is dropped and the
    // byte stands for itself.
    esc_.clear();
    start(byte, out);
    return;
  }
  esc_.push_back(static_cast<char>(byte));
  u16 key = 0;
  switch (lookup(&key)) {
    case Match::kKey:
      out.push_back(key);
      esc_.clear();
      return;
    case Match::kPrefix:
      return;
    case Match::kNone:
      if (complete_unknown()) {
        esc_.clear();  // swallowed whole
      } else if (esc_.size() >= kMaxSequence) {
        esc_.resize(2);  // no key is this long: keep reading to its end, holding nothing more
      }
      return;
  }
}

// Precondition: neither a sequence nor a character is open.
void KeyDecoder::start(u8 byte, std::vector<u16>& out) {
  if (byte == 0x1B) {
    drop_char_ = false;
    esc_.assign(1, kEscChar);
    return;
  }
  if (byte < 0x80) {
    drop_char_ = false;
    if (byte == 0) return;  // Ctrl+Space: no character a PC keyboard delivers
    // Backspace sends DEL on the Linux console and most terminal emulators; Ctrl+H is Backspace as well.
    out.push_back(byte == 0x7F ? kBackspace : key_for_char(byte));
    return;
  }
  if (have_map_) {
    short c = high_[byte - 0x80];
    if (c >= 0x80 && c <= 0xFF) out.push_back(key_for_char(static_cast<u8>(c)));
    return;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_need_ = 1;
    utf8_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_need_ = 2;
    utf8_ = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_need_ = 3;
    utf8_ = byte & 0x07;
  } else {  // a stray continuation byte or one that UTF-8 never uses
    drop_char_ = false;
    return;
  }
  utf8_len_ = utf8_need_ + 1;
}

// Precondition: a UTF-8 character is open (utf8_need_ > 0).
void KeyDecoder::feed_utf8(u8 byte, std::vector<u16>& out) {
  if ((byte & 0xC0) != 0x80) {  // broken off: the partial character is dropped
    utf8_need_ = 0;
    drop_char_ = false;
    start(byte, out);
    return;
  }
  utf8_ = (utf8_ << 6) | (byte & 0x3F);
  if (--utf8_need_ > 0) return;
  bool drop = drop_char_;
  drop_char_ = false;
  constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (utf8_ < kMin[utf8_len_] || (utf8_ >= 0xD800 && utf8_ <= 0xDFFF) || utf8_ > 0x10FFFF) return;
  if (drop) return;
  // Only the characters of the upper half: the PC glyphs of the control codes are shown, never typed.
  int c = unicode_to_cp866(utf8_);
  if (c >= 0x80) out.push_back(key_for_char(static_cast<u8>(c)));
}

}  // namespace con
