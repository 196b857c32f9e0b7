// The keys of a fuzzing session: a generator that gives the same choices from the same seed everywhere,
// the source of choices (a seed or a fuzzer's bytes), the alphabets of single keys with their weights, and
// the macros a user would type (the warm-up into the editor, one QSO).
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "console/keys.h"

namespace keyfuzz {

using con::u16;

// splitmix64: the same sequence from the same seed with every compiler and library.
struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
};

inline void add_text(std::vector<u16>& out, const char* ascii) {
  for (; *ascii; ++ascii) out.push_back(con::key_for_char(static_cast<unsigned char>(*ascii)));
}

// From the first screen (Файл open): member 1's data, position 5, 100 points, call sign RK3A, then Отчет,
// Enter and "y" to the question whether to start a new log, so that the editor is open on a fresh log.
inline void add_warmup(std::vector<u16>& out) {
  out.push_back(con::kRight);  // Команда, " Участник 1 " highlighted
  out.push_back(con::kEnter);  // the form: full name first
  add_text(out, "IVANOV PETR");
  out.push_back(con::kEnter);
  add_text(out, "12.05.80");
  out.push_back(con::kEnter);
  for (int i = 0; i < 3; ++i) out.push_back(con::kEnter);  // QTH, rank, own call sign
  out.push_back(con::kRight);                              // Заявка, the call sign highlighted
  out.push_back(con::kDown);
  out.push_back(con::kEnter);  // position number
  add_text(out, "5");
  out.push_back(con::kEnter);
  out.push_back(con::kDown);
  out.push_back(con::kEnter);  // claimed points
  add_text(out, "100");
  out.push_back(con::kEnter);
  out.push_back(con::kUp);
  out.push_back(con::kUp);
  out.push_back(con::kEnter);  // the call sign
  add_text(out, "RK3A");
  out.push_back(con::kEnter);
  out.push_back(con::kRight);  // Отчет
  out.push_back(con::kEnter);
  add_text(out, "y");
}

// One QSO keyed as a user would: time, call sign, received, sent, Enter.
inline void add_qso(std::vector<u16>& out, Rng& rng) {
  static const char* const calls[] = {"UA3A", "RK3A", "ZEBU", "DUP3", "DUP0", "DUPX", "W1AW", "R3A", "UA9"};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04u", rng.below(2400));
  add_text(out, buf);
  add_text(out, calls[rng.below(sizeof calls / sizeof calls[0])]);
  std::snprintf(buf, sizeof buf, "%06u", rng.below(1000000));
  add_text(out, buf);
  out.push_back(con::kEnter);
}

// Where a session's choices come from: a seeded generator with a budget of keys, or a fuzzer's bytes, one
// byte a choice, until they are used up.
class Source {
 public:
  Source(std::uint64_t seed, long keys) : rng_{seed}, budget_(keys) {}
  Source(const std::uint8_t* data, std::size_t size) : rng_{size}, data_(data), size_(size), budget_(20000) {}
  // A number below n; false when the source is used up.
  bool choose(std::uint32_t n, std::uint32_t* v) {
    if (data_ == nullptr) {
      *v = rng_.below(n);
      return true;
    }
    if (pos_ >= size_) return false;
    std::uint8_t b = data_[pos_++];
    rng_.s ^= b;
    *v = static_cast<std::uint32_t>((b * static_cast<std::uint64_t>(n)) >> 8);
    return true;
  }
  Rng& rng() { return rng_; }  // for the details of a choice (which digit, which letter)
  long budget() const { return budget_; }

 private:
  Rng rng_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0, pos_ = 0;
  long budget_;
};

// The alphabets of single keys. Inside the editor most keys are the ones a user keys a log with; the rare
// ones that leave it are followed by a way back. Outside it every key is as likely as its weight says.
enum Kind { kFixed, kDigit, kLetter, kCyrillic, kControl, kAnyCode, kQso, kYesNo };
struct Weighted {
  u16 key;  // for kFixed
  int weight;
  Kind kind;
};
inline constexpr Weighted kMenuKeys[] = {
    {con::kLeft, 8, kFixed},
    {con::kRight, 8, kFixed},
    {con::kUp, 7, kFixed},
    {con::kDown, 7, kFixed},
    {con::kEnter, 10, kFixed},
    {con::kEsc, 4, kFixed},
    {con::kSpace, 3, kFixed},
    {con::kTab, 3, kFixed},
    {con::kBackspace, 1, kFixed},
    {con::kHome, 1, kFixed},
    {con::kEnd, 1, kFixed},
    {con::kPgUp, 1, kFixed},
    {con::kPgDn, 1, kFixed},
    {con::kIns, 1, kFixed},
    {con::kDel, 1, kFixed},
    {con::kCtrlUp, 1, kFixed},
    {con::kCtrlDown, 1, kFixed},
    {con::kF1, 1, kFixed},
    {con::kF2, 2, kFixed},
    {con::kF3, 2, kFixed},
    {con::kF10, 1, kFixed},
    {0, 10, kDigit},
    {0, 8, kLetter},
    {0, 3, kCyrillic},
    {0, 2, kControl},
    {0, 1, kAnyCode},
    {0, 3, kYesNo},
};
inline constexpr Weighted kEditorKeys[] = {
    {con::kLeft, 12, kFixed},
    {con::kRight, 12, kFixed},
    {con::kUp, 10, kFixed},
    {con::kDown, 10, kFixed},
    {con::kEnter, 14, kFixed},
    {con::kSpace, 5, kFixed},
    {con::kTab, 6, kFixed},
    {con::kPgUp, 4, kFixed},
    {con::kPgDn, 4, kFixed},
    {con::kCtrlUp, 8, kFixed},
    {con::kCtrlDown, 8, kFixed},
    {con::kF1, 1, kFixed},
    {con::kF2, 2, kFixed},
    {con::kF3, 1, kFixed},
    {con::kF4, 6, kFixed},
    {con::kF5, 4, kFixed},
    {con::kF6, 6, kFixed},
    {con::kShiftF6, 2, kFixed},
    {con::kF10, 1, kFixed},
    {con::kEsc, 1, kFixed},
    {con::kHome, 1, kFixed},
    {con::kEnd, 1, kFixed},
    {con::kIns, 1, kFixed},
    {con::kDel, 1, kFixed},
    {con::kBackspace, 1, kFixed},
    {con::fkey(7), 1, kFixed},
    {con::fkey(8), 1, kFixed},
    {con::fkey(9), 1, kFixed},
    {0, 60, kDigit},
    {0, 16, kLetter},
    {0, 3, kCyrillic},
    {0, 3, kControl},
    {0, 1, kAnyCode},
    {0, 6, kQso},
    {0, 2, kYesNo},
};

template <std::size_t N>
constexpr int total_weight(const Weighted (&alphabet)[N]) {
  int w = 0;
  for (const Weighted& a : alphabet) w += a.weight;
  return w;
}

// Appends the keys of one choice from the alphabet; false when the source is used up.
template <std::size_t N>
bool add_pick(std::vector<u16>& out, const Weighted (&alphabet)[N], Source& src) {
  std::uint32_t pick;
  if (!src.choose(static_cast<std::uint32_t>(total_weight(alphabet)), &pick)) return false;
  Rng& rng = src.rng();
  for (const Weighted& a : alphabet) {
    if (pick >= static_cast<std::uint32_t>(a.weight)) {
      pick -= static_cast<std::uint32_t>(a.weight);
      continue;
    }
    switch (a.kind) {
      case kFixed:
        out.push_back(a.key);
        break;
      case kDigit:
        out.push_back(con::key_for_char(static_cast<unsigned char>('0' + rng.below(10))));
        break;
      case kLetter:
        out.push_back(
            con::key_for_char(static_cast<unsigned char>((rng.below(2) ? 'a' : 'A') + rng.below(26))));
        break;
      case kCyrillic: {  // А..п, р..я, Ё, ё
        std::uint32_t n = rng.below(66);
        out.push_back(con::key_for_char(static_cast<unsigned char>(n < 48   ? 0x80 + n
                                                                   : n < 64 ? 0xE0 + (n - 48)
                                                                            : 0xF0 + (n - 64))));
        break;
      }
      case kControl: {  // Ctrl+letter and friends, NUL, DEL
        std::uint32_t n = rng.below(33);
        out.push_back(con::key_for_char(static_cast<unsigned char>(n == 32 ? 0x7F : n)));
        break;
      }
      case kAnyCode: {  // any 16-bit code, also scan codes no key has; never the keypad exit
        u16 k = static_cast<u16>(rng.next());
        out.push_back(k == con::kAltKeypad45 ? con::kEsc : k);
        break;
      }
      case kQso:
        add_qso(out, rng);
        break;
      case kYesNo:
        add_text(out, rng.below(2) ? "y" : "n");
        break;
    }
    return true;
  }
  return true;
}

}  // namespace keyfuzz
