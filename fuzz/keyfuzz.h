// Keystroke fuzzing of the whole program under the headless console: weighted random key sequences from
// a seed (or from a fuzzer's bytes), the program's invariants checked before every key, and a session
// runner that starts the program again when a run ends before its keys are used up. Shared by the bounded
// run in the test suite and the long runs in fuzz/.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/headless.h"
#include "console/keys.h"
#include "console/screen.h"
#include "logbook/log.h"
#include "logbook/startup.h"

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

// The alphabet of single keys, with weights that keep most of a run inside the menus, forms and editor.
struct Weighted {
  u16 key;  // 0: a class of keys chosen below
  int weight;
  int kind;
};
enum Kind { kFixed, kDigit, kLetter, kCyrillic, kControl, kAnyCode, kQso, kYesNo };
inline constexpr Weighted kAlphabet[] = {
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
    {con::kPgUp, 2, kFixed},
    {con::kPgDn, 2, kFixed},
    {con::kIns, 1, kFixed},
    {con::kDel, 1, kFixed},
    {con::kCtrlUp, 3, kFixed},
    {con::kCtrlDown, 3, kFixed},
    {con::kF1, 1, kFixed},
    {con::kF2, 2, kFixed},
    {con::kF3, 1, kFixed},
    {con::kF4, 3, kFixed},
    {con::kF5, 2, kFixed},
    {con::kF6, 3, kFixed},
    {con::fkey(7), 1, kFixed},
    {con::fkey(8), 1, kFixed},
    {con::fkey(9), 1, kFixed},
    {con::kF10, 1, kFixed},
    {0, 14, kDigit},
    {0, 6, kLetter},
    {0, 2, kCyrillic},
    {0, 2, kControl},
    {0, 1, kAnyCode},
    {0, 2, kQso},
    {0, 2, kYesNo},
};

inline int alphabet_weight() {
  int w = 0;
  for (const Weighted& a : kAlphabet) w += a.weight;
  return w;
}

// Appends one pick from the alphabet; `pick` is below alphabet_weight(), the rest of the choice from rng.
inline void add_pick(std::vector<u16>& out, int pick, Rng& rng) {
  for (const Weighted& a : kAlphabet) {
    if (pick >= a.weight) {
      pick -= a.weight;
      continue;
    }
    switch (a.kind) {
      case kFixed:
        out.push_back(a.key);
        return;
      case kDigit:
        out.push_back(con::key_for_char(static_cast<unsigned char>('0' + rng.below(10))));
        return;
      case kLetter: {
        unsigned char c = static_cast<unsigned char>((rng.below(2) ? 'a' : 'A') + rng.below(26));
        out.push_back(con::key_for_char(c));
        return;
      }
      case kCyrillic: {  // А..п, р..я, Ё, ё
        std::uint32_t n = rng.below(66);
        unsigned char c = static_cast<unsigned char>(n < 48   ? 0x80 + n
                                                     : n < 64 ? 0xE0 + (n - 48)
                                                              : 0xF0 + (n - 64));
        out.push_back(con::key_for_char(c));
        return;
      }
      case kControl: {  // Ctrl+letter and friends, NUL, DEL
        std::uint32_t n = rng.below(33);
        out.push_back(con::key_for_char(static_cast<unsigned char>(n == 32 ? 0x7F : n)));
        return;
      }
      case kAnyCode: {  // any 16-bit code, also scan codes no key has; never the keypad exit
        u16 k = static_cast<u16>(rng.next());
        out.push_back(k == con::kAltKeypad45 ? con::kEsc : k);
        return;
      }
      case kQso:
        add_qso(out, rng);
        return;
      case kYesNo:
        add_text(out, rng.below(2) ? "y" : "n");
        return;
    }
  }
}

// The keys of one session from its seed: mostly the warm-up first, then weighted picks.
inline std::vector<u16> keys_for_seed(std::uint64_t seed, std::size_t count) {
  Rng rng{seed};
  std::vector<u16> keys;
  keys.reserve(count + 64);
  if (rng.below(10) < 8) add_warmup(keys);
  const int total = alphabet_weight();
  while (keys.size() < count)
    add_pick(keys, static_cast<int>(rng.below(static_cast<std::uint32_t>(total))), rng);
  keys.resize(count);
  return keys;
}

// The keys that a fuzzer's bytes stand for: the first byte chooses the warm-up, each further byte a pick.
inline std::vector<u16> keys_for_bytes(const std::uint8_t* data, std::size_t size) {
  std::vector<u16> keys;
  if (size == 0) return keys;
  Rng rng{data[0]};
  if (data[0] & 1) add_warmup(keys);
  const int total = alphabet_weight();
  for (std::size_t i = 1; i < size; ++i) {
    rng.s ^= data[i];
    add_pick(keys, static_cast<int>((data[i] * total) / 256), rng);
  }
  return keys;
}

// True while the log editor's screen is up: its column header on row 6.
inline bool editor_on_screen() {
  static const char header[] = "   NN   Time    Call    Received    Sent   ";
  for (int i = 0; header[i]; ++i)
    if (con::screen().at(19 + i, 6).ch != static_cast<unsigned char>(header[i])) return false;
  return true;
}

// The program's invariants; an empty string when they hold, else what is broken.
inline std::string check_invariants() {
  using namespace logbook;
  char msg[160];
  if (number < 0 || number > kMaxLines) {
    std::snprintf(msg, sizeof msg, "number %d outside 0..400", number);
    return msg;
  }
  if (number > 0 && tlog == nullptr) return "lines counted but no line table";
  for (int i = 0; i < number; ++i) {
    const log_line* l = tlog[i];
    if (l == nullptr) {
      std::snprintf(msg, sizeof msg, "line %d of %d missing", i, number);
      return msg;
    }
    if (std::strlen(l->s) != kLineLen) {
      std::snprintf(msg, sizeof msg, "line %d is %zu characters long", i, std::strlen(l->s));
      return msg;
    }
  }
  const con::Screen& s = con::screen();
  if (s.win_left < 1 || s.win_top < 1 || s.win_right > con::kCols || s.win_bottom > con::kRows ||
      s.win_left > s.win_right || s.win_top > s.win_bottom)
    return "output window off the screen";
  if (s.cur_x < s.win_left || s.cur_x > s.win_right || s.cur_y < s.win_top || s.cur_y > s.win_bottom)
    return "cursor outside the output window";
  if (editor_on_screen()) {
    if (number < 1 || point < 0 || point >= number) {
      std::snprintf(msg, sizeof msg, "editor open with point %d, number %d", point, number);
      return msg;
    }
    if (field < 1 || field > 4) {
      std::snprintf(msg, sizeof msg, "editor open with field %d", field);
      return msg;
    }
    if (cur > wid[field]) {
      std::snprintf(msg, sizeof msg, "cur %d past the end of column %d", cur, field);
      return msg;
    }
  }
  return {};
}

struct Outcome {
  long delivered = 0;   // keys read by the program
  int runs = 0;         // starts of the program (it is started again after it ends)
  long fault_key = -1;  // keys delivered when the invariant broke, -1 for none
  std::string fault;
};

struct Fault {};  // ends a session at the first broken invariant

// Runs the program on these keys in the current directory, starting it again whenever it ends before the
// keys are used up, with the invariants checked before every key.
inline Outcome run_session(const std::vector<u16>& keys) {
  Outcome out;
  con::HeadlessDriver kb;
  for (u16 k : keys) kb.key(k);
  kb.on_read = [&](int delivered) {
    std::string f = check_invariants();
    if (f.empty()) return;
    out.fault = f;
    out.fault_key = delivered;
    throw Fault{};
  };
  static char name[] = "logbook";
  static char* argv[] = {name, nullptr};
  try {
    while (kb.pending() > 0) {
      int before = kb.delivered();
      con::reset_console();
      con::RunEnd end = con::run_headless([] { logbook::logbook_main(1, argv); });
      ++out.runs;
      if (end.kind == con::RunEnd::kScriptEnded || kb.delivered() == before) break;
    }
  } catch (const Fault&) {
  }
  out.delivered = kb.delivered();
  return out;
}

}  // namespace keyfuzz
