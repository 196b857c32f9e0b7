#include "logfile/codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/ascii.h"
#include "logfile/byte_words.h"
#include "logfile/line_fields.h"
#include "logfile/text_mode.h"

namespace logfile {

namespace {

// The longest text each entry string takes from its line of the file; the rest of a longer line is
// skipped, so that one line of the file is one string and the string reads back the same after a save.
constexpr std::size_t kEntryRead[3] = {38, 33, 24};
constexpr std::size_t kEntrySize[3] = {kCallSize, kRezultSize, kPositionSize};

// XORs the first n bytes of a line (at most eight) with the key.
void scramble(char* s, std::size_t n, const Key& key) {
  if (n >= kScrambled) {
    std::uint64_t w, k;
    std::memcpy(&w, s, 8);
    std::memcpy(&k, key.bytes.data(), 8);
    w ^= k;
    std::memcpy(s, &w, 8);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(s[i] ^ key.bytes[i]);
}

// One line of the file as a log line: its first 27 bytes, unscrambled unless it begins with a digit,
// padded with blanks; a NUL, which would end the line's text early, read as a blank.
void decode_line(std::string_view ln, const Key& key, Line& out) {
  char* s = out.text.data();
  std::size_t n = std::min(ln.size(), kLineLen);
  std::memcpy(s, ln.data(), n);
  std::memset(s + n, ' ', kLineLen - n);
  out.stored_length = ln.size();
  out.stored_plain = n > 0 && con::is_digit(static_cast<unsigned char>(s[0]));
  if (n > 0 && !out.stored_plain) scramble(s, n, key);
  if (std::memchr(s, '\0', kLineLen) != nullptr) std::replace(s, s + kLineLen, '\0', ' ');
}

// The same for the usual line: 27 bytes, none of them a NUL (TextReader::line_of), so that only the
// unscrambled columns can hold one. The test is made on the word in hand, not on the text just stored.
void decode_usual_line(const char* p, const Key& key, Line& out) {
  static_assert(kScrambled == 8);
  char* s = out.text.data();
  std::uint64_t first = words::load(p), k;
  std::memcpy(&k, key.bytes.data(), sizeof k);
  out.stored_length = kLineLen;
  out.stored_plain = con::is_digit(static_cast<unsigned char>(p[0]));
  if (!out.stored_plain) first ^= k;
  std::memcpy(s, p, kLineLen);
  std::memcpy(s, &first, sizeof first);
  if (words::zero_bytes(first) != 0) std::replace(s, s + kScrambled, '\0', ' ');
}

// Whether a line's scrambled columns read as its own: its number is `number` (its position in the log from
// 1, modulo 1000), then a blank and a time of day HHMM. A line unscrambled with another key almost never
// does.
bool reads_as_own(const Line& line, unsigned number) {
  static constexpr char kDigitPlaces[8] = {'\x80', '\x80', '\x80', 0, '\x80', '\x80', '\x80', '\x80'};
  static_assert(kScrambled == 8);
  const char* t = line.text.data();
  const bool digits = (words::non_digits(words::load(t)) & words::load(kDigitPlaces)) == 0;
  auto d = [t](int i) { return static_cast<unsigned>(static_cast<unsigned char>(t[i])) - '0'; };
  const unsigned own = d(0) * 100 + d(1) * 10 + d(2), hours = d(4) * 10 + d(5), minutes = d(6) * 10 + d(7);
  // Evaluated whole, without a branch for each part: the parts are cheap, the branches would not be.
  const bool clock = valid_clock(hours, minutes);
  return digits & (t[3] == ' ') & (own == number) & clock;
}

// The file was written with another key: it has scrambled lines and fewer than half of them read as
// their own.
bool other_key(std::size_t scrambled, std::size_t own) {
  return scrambled > 0 && 2 * own < scrambled;
}

// A line that counts in that test: one with scrambled columns that do not read as blanks (an empty line
// of the file, saved, holds scrambled blanks: it tells nothing about the key).
bool counts(const Line& line) {
  static_assert(kScrambled == 8);
  return words::load(line.text.data()) != words::repeat(' ');
}

bool holds(const char* s) {
  return std::none_of(s, s + kLineLen, [](char b) { return breaks_line(static_cast<unsigned char>(b)); });
}

// How a line is stored: scrambled, plain, or not at all so that it reads back the same.
enum class Form { scrambled, plain, bad };

Form form_of(const Line& line, const Key& key, char* stored) {
  std::memcpy(stored, line.text.data(), kLineLen);
  scramble(stored, kLineLen, key);
  // A scrambled first byte that is a digit makes the loader take the line as plain.
  bool as_plain = con::is_digit(static_cast<unsigned char>(stored[0]));
  if (holds(stored) && (!as_plain || std::memcmp(stored, line.text.data(), kScrambled) == 0))
    return Form::scrambled;
  if (con::is_digit(static_cast<unsigned char>(line.text[0])) && holds(line.text.data())) return Form::plain;
  return Form::bad;
}

}  // namespace

Decoded decode(std::string_view file_bytes, const Key& key) {
  Decoded out;
  decode(file_bytes, key, out);
  return out;
}

void decode(std::string_view file_bytes, const Key& key, Decoded& out) {
  out.report.members = {};
  out.report.call.clear();
  out.report.rezult.clear();
  out.report.position.clear();
  out.report.lines.clear();
  out.record_bytes = 0;
  out.entries = 0;
  out.fault = Fault::none;
  TextReader in(file_bytes);
  out.record_bytes = in.read(out.report.members.data(), kRecordsSize);

  std::string* entry[3] = {&out.report.call, &out.report.rezult, &out.report.position};
  for (int k = 0; k < 3; ++k) {
    char buf[40];
    std::size_t n = in.gets(buf, kEntryRead[k] + 1);
    if (n == 0) break;
    if (buf[n - 1] == '\n') {
      --n;
    } else {
      std::string_view rest;
      in.line(&rest);
    }
    entry[k]->assign(buf, n);
    out.entries = k + 1;
  }

  std::vector<Line>& lines = out.report.lines;
  lines.reserve(std::min<std::size_t>(kMaxLines, file_bytes.size() / (kLineLen + 2) + 1));
  std::size_t scrambled = 0, own = 0;
  unsigned number = 0;  // the line's own number: its position from 1, modulo 1000
  // Nothing is left when the entry strings were cut short.
  for (std::string_view ln;;) {
    const bool usual = in.line_of(kLineLen, &ln);
    if (!usual && !in.line(&ln)) break;
    number = number == 999 ? 0 : number + 1;
    Line& l = lines.emplace_back();
    if (usual)
      decode_usual_line(ln.data(), key, l);
    else
      decode_line(ln, key, l);
    if (!l.stored_plain && counts(l)) {
      ++scrambled;
      own += reads_as_own(l, number);
    }
  }
  if (other_key(scrambled, own)) {
    out.fault = Fault::other_key;
  } else if (lines.size() > kMaxLines) {
    out.fault = Fault::too_many_lines;
  }
}

Encoded encode(const Report& report, const Key& key) {
  const std::size_t count = report.lines.size();
  std::vector<Form> forms(count);
  std::string stored(count * kLineLen, '\0');
  Encoded out;
  std::size_t scrambled = 0, own = 0;
  for (std::size_t i = 0; i < count; ++i) {
    forms[i] = form_of(report.lines[i], key, &stored[i * kLineLen]);
    if (forms[i] == Form::bad && out.bad_line < 0) out.bad_line = static_cast<int>(i);
    if (forms[i] == Form::scrambled && counts(report.lines[i])) {
      ++scrambled;
      if (reads_as_own(report.lines[i], (i + 1) % 1000)) ++own;
    }
  }
  // A log whose lines mostly do not read as their own (only a hand-made file gives one) would be taken
  // for a file of another key when it is loaded again: such lines are stored plain where they can be.
  if (other_key(scrambled, own)) {
    for (std::size_t i = 0; i < count; ++i) {
      const Line& l = report.lines[i];
      if (forms[i] == Form::scrambled && counts(l) && !reads_as_own(l, (i + 1) % 1000) &&
          con::is_digit(static_cast<unsigned char>(l.text[0])) && holds(l.text.data()))
        forms[i] = Form::plain;
    }
  }

  TextWriter w;
  w.reserve(kRecordsSize + kCallSize + kRezultSize + kPositionSize + (kLineLen + 2) * count + 64);
  w.put(report.members.data(), kRecordsSize);
  const std::string* entry[3] = {&report.call, &report.rezult, &report.position};
  for (int k = 0; k < 3; ++k) {
    std::string_view s = *entry[k];
    s = s.substr(0, std::min({s.find('\0'), s.find('\n'), kEntrySize[k] - 1}));
    w.put(s.data(), s.size());
    w.newline();
  }
  for (std::size_t i = 0; i < count; ++i) {
    w.put(forms[i] == Form::plain ? report.lines[i].text.data() : &stored[i * kLineLen], kLineLen);
    w.newline();
  }
  out.bytes = w.take();
  return out;
}

}  // namespace logfile
