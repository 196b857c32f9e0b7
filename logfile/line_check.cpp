#include "logfile/line_check.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/ascii.h"
#include "base/cp866.h"
#include "base/text_format.h"
#include "logfile/byte_words.h"
#include "logfile/line_fields.h"
#include "logfile/relay_chain.h"

namespace logfile {

namespace {

enum Field { kNN, kTime, kCall, kReceived, kSent };
constexpr const char* kFieldName[] = {"NN", "Time", "Call", "Received", "Sent"};

std::string quoted(std::string_view cp866) {
  return "\"" + con::cp866_to_utf8(cp866) + "\"";
}

std::string utf8(std::string_view cp866) {
  return con::cp866_to_utf8(cp866);
}

std::string three_digits(int v) {
  std::string s = std::to_string(((v % 1000) + 1000) % 1000);
  return std::string(3 - s.size(), '0') + s;
}

std::string four_digits(int v) {
  std::string s = std::to_string(v % 10000);
  return std::string(4 - s.size(), '0') + s;
}

// A line number as the editor shows it: at least three digits.
std::string line_number(std::size_t n) {
  std::string s = std::to_string(n);
  return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
}

// A field that the line's stored bytes do not wholly reach: the loader padded it with blanks.
bool is_cut(const Line& line, int f) {
  return kFieldStart[f] + kFieldWidth[f] > line.stored_length;
}

// The number in `Width` digits of column F from its place `From` on, or nullopt: the places known at
// compile time, as this runs for every column of every line.
template <int F, std::size_t From = 0, std::size_t Width = kFieldWidth[F]>
std::optional<int> column_digits(const Line& line) {
  if (is_cut(line, F)) return std::nullopt;
  const char* p = line.text.data() + kFieldStart[F] + From;
  int v = 0;
  for (std::size_t k = 0; k < Width; ++k) {
    unsigned d = static_cast<unsigned char>(p[k]) - '0';
    if (d > 9) return std::nullopt;
    v = v * 10 + static_cast<int>(d);
  }
  return v;
}

// The high bit at each place of a digit column (NN, Time, Received, Sent).
constexpr std::array<char, kLineLen> digit_places() {
  std::array<char, kLineLen> m{};
  for (int f : {kNN, kTime, kReceived, kSent})
    for (std::size_t k = 0; k < kFieldWidth[f]; ++k) m[kFieldStart[f] + k] = '\x80';
  return m;
}
constexpr std::array<char, kLineLen> kDigitPlaces = digit_places();

// Whether the line is the usual one: whole (no column cut) and every digit column all digits. Three words
// tested at once: NN and Time, Received, Sent.
bool usual_line(const Line& line) {
  constexpr std::size_t at[3] = {0, kFieldStart[kReceived], kLineLen - 8};
  static_assert(kFieldStart[kTime] + kFieldWidth[kTime] <= 8 &&
                kFieldStart[kReceived] + kFieldWidth[kReceived] <= at[1] + 8 && kFieldStart[kSent] >= at[2]);
  const char* t = line.text.data();
  const char* m = kDigitPlaces.data();
  return line.stored_length >= kLineLen &&
         ((words::non_digits(words::load(t + at[0])) & words::load(m + at[0])) |
          (words::non_digits(words::load(t + at[1])) & words::load(m + at[1])) |
          (words::non_digits(words::load(t + at[2])) & words::load(m + at[2]))) == 0;
}

// The number in the two or three digits at p, known to be digits.
int two_digits_at(const char* p) {
  return (p[0] - '0') * 10 + (p[1] - '0');
}
int three_digits_at(const char* p) {
  return (p[0] - '0') * 100 + two_digits_at(p + 1);
}

// The checks of one line, given the facts of the line before (nullptr for the first line). Each test is
// small and runs for every line; the messages of a finding are made apart (cold), so that the tests stay
// in one stretch of code.
class Checker {
 public:
  Checker(std::size_t index, const Line& line, std::vector<LineFinding>& out, const base::Tr& tr)
      : tr(tr), i_(index), line_(line), out_(out) {}

  void run(const LineFacts& f, const LineFacts* prev) {
    check_number(f, prev);
    check_time(f, prev);
    check_call();
    if (!is_cut(line_, kReceived) && !f.received())
      not_digits(kReceived, LineFault::received_not_digits, "six");
    if (!is_cut(line_, kSent) && !f.sent()) not_digits(kSent, LineFault::sent_not_digits, "six");
    if (prev != nullptr)
      check_chain(f, *prev);
    else if (f.sent() && *f.sent_head * 1000 + *f.sent_serial != kFirstLineSent)
      first_sent();
    if (!f.contact) not_a_contact();
    if (line_.stored_length != kLineLen) wrong_length();
  }

 private:
  void add(LineFault fault, Severity s, std::string message, std::string note) {
    out_.push_back({fault, s, std::move(message), std::move(note)});
  }

  void check_number(const LineFacts& f, const LineFacts* prev) {
    if (is_cut(line_, kNN)) return;
    if (!f.nn) return not_digits(kNN, LineFault::nn_not_digits, "three");
    // One more than the line before (modulo 1000), 1 on the first line; nothing to expect after a line
    // without a number.
    const int expected = prev == nullptr ? 1 : !prev->nn ? -1 : *prev->nn == 999 ? 0 : *prev->nn + 1;
    if (expected >= 0 && *f.nn != expected) wrong_number(expected, prev == nullptr);
  }

  void check_time(const LineFacts& f, const LineFacts* prev) {
    if (is_cut(line_, kTime)) return;
    if (!f.time) return not_digits(kTime, LineFault::time_not_digits, "four");
    if (!f.minutes) return invalid_time();
    if (prev != nullptr && prev->minutes && *f.minutes < *prev->minutes) earlier_time(*prev->time);
  }

  void check_call() {
    if (is_cut(line_, kCall)) return;
    std::string_view call = field_text(line_, kCall);
    auto plain = [](char c) -> unsigned {  // 1 for a letter or digit: a number, to be combined with &
      auto b = static_cast<unsigned char>(c);
      return con::is_letter(b) || con::is_digit(b);
    };
    // The usual call fills the column with letters and digits: four tests without a branch.
    static_assert(kFieldWidth[kCall] == 4);
    if (plain(call[0]) & plain(call[1]) & plain(call[2]) & plain(call[3])) return;
    call = trim_right(call);
    if (call.empty())
      return add(LineFault::call_blank, Severity::error, tr("Call is blank"), "Call is blank");
    if (!std::all_of(call.begin(), call.end(), plain)) not_plain_call(call);
  }

  // Sent passes on the last three digits received on the line before and that line's serial plus one.
  void check_chain(const LineFacts& f, const LineFacts& prev) {
    if (!f.sent() || !prev.received() || !prev.sent()) return;
    const int chain = relay_sent_after(*prev.received_head * 1000 + *prev.received_tail,
                                       *prev.sent_head * 1000 + *prev.sent_serial);
    const int passed = chain / 1000, serial = chain % 1000;
    if (*f.sent_head != passed || *f.sent_serial != serial) broken_chain(f, prev, passed, serial);
  }

  // The findings' messages: the full one in tr's language, the note in English.

  [[gnu::cold]] void not_digits(int f, LineFault fault, const char* how_many) {
    const std::string value = utf8(field_text(line_, f));
    const char* message = f == kNN         ? tr("NN \"%s\" is not three digits")
                          : f == kTime     ? tr("Time \"%s\" is not four digits")
                          : f == kReceived ? tr("Received \"%s\" is not six digits")
                                           : tr("Sent \"%s\" is not six digits");
    std::string what = std::string(kFieldName[f]) + " " + quoted(field_text(line_, f)) + " is not ";
    add(fault, Severity::error, base::format(message, value.c_str()),
        what + (f == kTime ? "HHMM" : how_many + std::string(" digits")));
  }

  [[gnu::cold]] void wrong_number(int expected, bool first) {
    const std::string nn(field_text(line_, kNN)), should = three_digits(expected);
    add(LineFault::nn_out_of_order, Severity::error,
        base::format(first ? tr("NN %s should be %s (the first line)")
                           : tr("NN %s should be %s (one more than the line before)"),
                     nn.c_str(), should.c_str()),
        "NN " + nn + " should be " + should);
  }

  [[gnu::cold]] void invalid_time() {
    const std::string time(field_text(line_, kTime));
    add(LineFault::time_invalid, Severity::error,
        base::format(tr("Time %s is not a valid time (HHMM, 0000 to 2359)"), time.c_str()),
        "Time " + time + " is not HHMM");
  }

  [[gnu::cold]] void earlier_time(int time_before) {
    const std::string time(field_text(line_, kTime)), before = four_digits(time_before);
    add(LineFault::time_earlier, Severity::warning,
        base::format(tr("Time %s is earlier than %s on the line before"), time.c_str(), before.c_str()),
        "time earlier than line " + line_number(i_));
  }

  [[gnu::cold]] void not_plain_call(std::string_view call) {
    add(LineFault::call_not_plain, Severity::error,
        base::format(tr("Call \"%s\" holds characters other than letters and digits"), utf8(call).c_str()),
        "Call " + quoted(call) + " is not letters and digits");
  }

  [[gnu::cold]] void broken_chain(const LineFacts& f, const LineFacts& prev, int passed, int serial) {
    const std::string should = three_digits(passed) + three_digits(serial);
    const std::string sent = three_digits(*f.sent_head) + three_digits(*f.sent_serial);
    add(LineFault::relay_broken, Severity::error,
        base::format(tr("relay chain broken: Sent %s should be %s (%s received on line %zu, serial %s + 1)"),
                     sent.c_str(), should.c_str(), three_digits(passed).c_str(), i_,
                     three_digits(*prev.sent_serial).c_str()),
        "Sent should be " + should);
  }

  [[gnu::cold]] void first_sent() {
    const std::string first = three_digits(kFirstLineSent / 1000) + three_digits(kFirstLineSent);
    add(LineFault::first_sent, Severity::warning, base::format(tr("Sent should be %s"), first.c_str()),
        "Sent should be " + first);
  }

  [[gnu::cold]] void not_a_contact() {
    if (is_empty_line(line_)) {
      add(LineFault::empty_line, Severity::warning,
          tr("not a contact: the empty line that Enter leaves after the last contact"),
          "not a contact: the empty line");
    } else {
      const std::string keyword(field_text(line_, kCall));
      add(LineFault::keyword_line, Severity::warning,
          base::format(tr("not a contact: the keyword %s"), utf8(keyword).c_str()),
          "not a contact: the keyword " + keyword);
    }
  }

  [[gnu::cold]] void wrong_length() {
    const std::size_t n = line_.stored_length;
    if (n > kLineLen) {
      add(LineFault::too_long, Severity::warning,
          base::format(tr("the line holds %zu characters; logbook keeps only the first 27"), n),
          "the line holds " + std::to_string(n) + " characters");
      return;
    }
    std::string cut;
    for (int f = kNN; f <= kSent; ++f)
      if (is_cut(line_, f)) cut += std::string(cut.empty() ? "" : ", ") + kFieldName[f];
    add(LineFault::cut_short, Severity::warning,
        base::format(tr("the line holds only %zu of 27 characters (%s cut short)"), n, cut.c_str()),
        "the line holds only " + std::to_string(n) + " of 27 characters");
  }

  const base::Tr& tr;
  std::size_t i_;
  const Line& line_;
  std::vector<LineFinding>& out_;
};

}  // namespace

LineFacts line_facts(const Line& line) {
  if (usual_line(line)) {
    const char* t = line.text.data();
    const int hh = two_digits_at(t + kFieldStart[kTime]);
    const int mm = two_digits_at(t + kFieldStart[kTime] + 2);
    return {three_digits_at(t + kFieldStart[kNN]),
            hh * 100 + mm,
            clock_minutes(hh, mm),
            three_digits_at(t + kFieldStart[kReceived]),
            three_digits_at(t + kFieldStart[kReceived] + 3),
            three_digits_at(t + kFieldStart[kSent]),
            three_digits_at(t + kFieldStart[kSent] + 3),
            is_contact(line)};
  }
  LineFacts f{column_digits<kNN>(line),
              column_digits<kTime>(line),
              std::nullopt,
              column_digits<kReceived, 0, 3>(line),
              column_digits<kReceived, 3, 3>(line),
              column_digits<kSent, 0, 3>(line),
              column_digits<kSent, 3, 3>(line),
              is_contact(line)};
  if (f.time) f.minutes = clock_minutes(*f.time / 100, *f.time % 100);
  return f;
}

const LineFacts& LineCheck::next(std::size_t index, const Line& line, std::vector<LineFinding>& out) {
  const LineFacts f = line_facts(line);
  Checker(index, line, out, *tr_).run(f, has_prev_ ? &prev_ : nullptr);
  prev_ = f;
  has_prev_ = true;
  return prev_;
}

std::vector<LineFinding> check_line(std::size_t index, const Line& line, const Line* before,
                                    const base::Tr& tr) {
  std::vector<LineFinding> out;
  const LineFacts f = line_facts(line);
  if (before != nullptr) {
    const LineFacts prev = line_facts(*before);
    Checker(index, line, out, tr).run(f, &prev);
  } else {
    Checker(index, line, out, tr).run(f, nullptr);
  }
  return out;
}

}  // namespace logfile
