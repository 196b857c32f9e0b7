#include "report/check.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "logfile/byte_words.h"
#include "logfile/entry_check.h"
#include "logfile/line_fields.h"
#include "logfile/relay_chain.h"
#include "report/counted.h"
#include "report/cp866_text.h"

namespace report {

namespace {

using logfile::field_text;
using logfile::Line;

enum Field { kNN, kTime, kCall, kReceived, kSent };
constexpr const char* kFieldName[] = {"NN", "Time", "Call", "Received", "Sent"};

std::string quoted(std::string_view cp866) {
  return "\"" + cp866_to_utf8(cp866) + "\"";
}

std::string three_digits(int v) {
  std::string s = std::to_string(((v % 1000) + 1000) % 1000);
  return std::string(3 - s.size(), '0') + s;
}

std::string four_digits(int v) {
  std::string s = std::to_string(v % 10000);
  return std::string(4 - s.size(), '0') + s;
}

// A field that the line's stored bytes do not wholly reach: the loader padded it with blanks.
bool is_cut(const Line& line, int f) {
  return logfile::kFieldStart[f] + logfile::kFieldWidth[f] > line.stored_length;
}

// What the checks read from a line, once: each digit column that the line holds whole and all in digits,
// as its number, and the time as minutes when it is a valid HHMM.
struct Facts {
  std::optional<int> nn, time, minutes;
  std::optional<int> received_head, received_tail, sent_head, sent_serial;  // three digits each
  bool received() const { return received_head && received_tail; }
  bool sent() const { return sent_head && sent_serial; }
};

// The number in `Width` digits of column F from its place `From` on, or nullopt: the places known at
// compile time, as this runs for every column of every line.
template <int F, std::size_t From = 0, std::size_t Width = logfile::kFieldWidth[F]>
std::optional<int> column_digits(const Line& line) {
  if (is_cut(line, F)) return std::nullopt;
  const char* p = line.text.data() + logfile::kFieldStart[F] + From;
  int v = 0;
  for (std::size_t k = 0; k < Width; ++k) {
    unsigned d = static_cast<unsigned char>(p[k]) - '0';
    if (d > 9) return std::nullopt;
    v = v * 10 + static_cast<int>(d);
  }
  return v;
}

// The high bit at each place of a digit column (NN, Time, Received, Sent).
constexpr std::array<char, logfile::kLineLen> digit_places() {
  std::array<char, logfile::kLineLen> m{};
  for (int f : {kNN, kTime, kReceived, kSent})
    for (std::size_t k = 0; k < logfile::kFieldWidth[f]; ++k) m[logfile::kFieldStart[f] + k] = '\x80';
  return m;
}
constexpr std::array<char, logfile::kLineLen> kDigitPlaces = digit_places();

// Whether the line is the usual one: whole (no column cut) and every digit column all digits. Three words
// tested at once: NN and Time, Received, Sent.
bool usual_line(const Line& line) {
  namespace words = logfile::words;
  constexpr std::size_t at[3] = {0, logfile::kFieldStart[kReceived], logfile::kLineLen - 8};
  static_assert(logfile::kFieldStart[kTime] + logfile::kFieldWidth[kTime] <= 8 &&
                logfile::kFieldStart[kReceived] + logfile::kFieldWidth[kReceived] <= at[1] + 8 &&
                logfile::kFieldStart[kSent] >= at[2]);
  const char* t = line.text.data();
  const char* m = kDigitPlaces.data();
  return line.stored_length >= logfile::kLineLen &&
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

Facts facts_of(const Line& line) {
  if (usual_line(line)) {
    const char* t = line.text.data();
    const int hh = two_digits_at(t + logfile::kFieldStart[kTime]);
    const int mm = two_digits_at(t + logfile::kFieldStart[kTime] + 2);
    return {three_digits_at(t + logfile::kFieldStart[kNN]),
            hh * 100 + mm,
            logfile::clock_minutes(hh, mm),
            three_digits_at(t + logfile::kFieldStart[kReceived]),
            three_digits_at(t + logfile::kFieldStart[kReceived] + 3),
            three_digits_at(t + logfile::kFieldStart[kSent]),
            three_digits_at(t + logfile::kFieldStart[kSent] + 3)};
  }
  Facts f{column_digits<kNN>(line),
          column_digits<kTime>(line),
          std::nullopt,
          column_digits<kReceived, 0, 3>(line),
          column_digits<kReceived, 3, 3>(line),
          column_digits<kSent, 0, 3>(line),
          column_digits<kSent, 3, 3>(line)};
  if (f.time) f.minutes = logfile::clock_minutes(*f.time / 100, *f.time % 100);
  return f;
}

// The checks of each line. Each test is small and runs for every line; the message of a finding is made
// apart (cold), so that the tests stay in one stretch of code.
class LineChecker {
 public:
  LineChecker(std::vector<Finding>& out, std::size_t lines, int dupe_window)
      : out_(out), dupes_(lines, dupe_window), window_(dupe_window) {}

  // Line i, after line i - 1 (when there is one) was checked.
  void check(std::size_t i, const Line& line) {
    i_ = i;
    const Facts f = facts_of(line);
    const Facts* prev = i > 0 ? &prev_ : nullptr;
    check_number(line, f, prev);
    check_time(line, f, prev);
    check_call(line);
    if (!is_cut(line, kReceived) && !f.received()) not_digits(line, kReceived, "six");
    if (!is_cut(line, kSent) && !f.sent()) not_digits(line, kSent, "six");
    if (prev != nullptr) check_chain(f, *prev);
    const bool contact = logfile::is_contact(line);
    if (!contact) not_a_contact(line);
    if (line.stored_length != logfile::kLineLen) wrong_length(line);
    if (contact)
      if (std::optional<Dupe> d = dupes_.next_contact(i, line, f.minutes)) add_dupe(line, *d);
    prev_ = f;
  }

 private:
  void add(Severity s, std::string message) { out_.push_back({i_ + 1, s, std::move(message)}); }

  void check_number(const Line& line, const Facts& f, const Facts* prev) {
    if (is_cut(line, kNN)) return;
    if (!f.nn) return not_digits(line, kNN, "three");
    // One more than the line before (modulo 1000), 1 on the first line; nothing to expect after a line
    // without a number.
    const int expected = prev == nullptr ? 1 : !prev->nn ? -1 : *prev->nn == 999 ? 0 : *prev->nn + 1;
    if (expected >= 0 && *f.nn != expected) wrong_number(line, expected, prev == nullptr);
  }

  void check_time(const Line& line, const Facts& f, const Facts* prev) {
    if (is_cut(line, kTime)) return;
    if (!f.time) return not_digits(line, kTime, "four");
    if (!f.minutes) return invalid_time(line);
    if (prev != nullptr && prev->minutes && *f.minutes < *prev->minutes) earlier_time(line, *prev->time);
  }

  void check_call(const Line& line) {
    if (is_cut(line, kCall)) return;
    std::string_view call = field_text(line, kCall);
    auto plain = [](char c) -> unsigned {  // 1 for a letter or digit: a number, to be combined with &
      auto b = static_cast<unsigned char>(c);
      return con::is_letter(b) || con::is_digit(b);
    };
    // The usual call fills the column with letters and digits: four tests without a branch.
    static_assert(logfile::kFieldWidth[kCall] == 4);
    if (plain(call[0]) & plain(call[1]) & plain(call[2]) & plain(call[3])) return;
    call = logfile::trim_right(call);
    if (call.empty()) return add(Severity::error, "Call is blank");
    if (!std::all_of(call.begin(), call.end(), plain)) not_plain_call(call);
  }

  // Sent passes on the last three digits received on the line before and that line's serial plus one.
  void check_chain(const Facts& f, const Facts& prev) {
    if (!f.sent() || !prev.received() || !prev.sent()) return;
    const int chain = logfile::relay_sent_after(*prev.received_head * 1000 + *prev.received_tail,
                                                *prev.sent_head * 1000 + *prev.sent_serial);
    const int passed = chain / 1000, serial = chain % 1000;
    if (*f.sent_head != passed || *f.sent_serial != serial) broken_chain(f, prev, passed, serial);
  }

  // The findings' messages.

  [[gnu::cold]] void not_digits(const Line& line, int f, const char* how_many) {
    add(Severity::error,
        std::string(kFieldName[f]) + " " + quoted(field_text(line, f)) + " is not " + how_many + " digits");
  }

  [[gnu::cold]] void wrong_number(const Line& line, int expected, bool first) {
    add(Severity::error, "NN " + std::string(field_text(line, kNN)) + " should be " + three_digits(expected) +
                             (first ? " (the first line)" : " (one more than the line before)"));
  }

  [[gnu::cold]] void invalid_time(const Line& line) {
    add(Severity::error,
        "Time " + std::string(field_text(line, kTime)) + " is not a valid time (HHMM, 0000 to 2359)");
  }

  [[gnu::cold]] void earlier_time(const Line& line, int time_before) {
    add(Severity::warning, "Time " + std::string(field_text(line, kTime)) + " is earlier than " +
                               four_digits(time_before) + " on the line before");
  }

  [[gnu::cold]] void not_plain_call(std::string_view call) {
    add(Severity::error, "Call " + quoted(call) + " holds characters other than letters and digits");
  }

  [[gnu::cold]] void broken_chain(const Facts& f, const Facts& prev, int passed, int serial) {
    add(Severity::error, "relay chain broken: Sent " + three_digits(*f.sent_head) +
                             three_digits(*f.sent_serial) + " should be " + three_digits(passed) +
                             three_digits(serial) + " (" + three_digits(passed) + " received on line " +
                             std::to_string(i_) + ", serial " + three_digits(*prev.sent_serial) + " + 1)");
  }

  [[gnu::cold]] void not_a_contact(const Line& line) {
    if (logfile::is_empty_line(line))
      add(Severity::warning, "not a contact: the empty line that Enter leaves after the last contact");
    else
      add(Severity::warning, "not a contact: the keyword " + std::string(field_text(line, kCall)));
  }

  [[gnu::cold]] void wrong_length(const Line& line) {
    std::size_t n = line.stored_length;
    if (n > logfile::kLineLen) {
      add(Severity::warning,
          "the line holds " + std::to_string(n) + " characters; logbook keeps only the first 27");
    } else {
      std::string cut;
      for (int f = kNN; f <= kSent; ++f)
        if (is_cut(line, f)) cut += std::string(cut.empty() ? "" : ", ") + kFieldName[f];
      add(Severity::warning,
          "the line holds only " + std::to_string(n) + " of 27 characters (" + cut + " cut short)");
    }
  }

  [[gnu::cold]] void add_dupe(const Line& line, const Dupe& d) {
    add(Severity::warning, "dupe: " + cp866_to_utf8(logfile::trim_right(field_text(line, kCall))) +
                               " again " + counted(static_cast<std::size_t>(d.minutes), "minute") +
                               " after line " + std::to_string(d.earlier + 1) + " (window " +
                               counted(static_cast<std::size_t>(window_), "minute") + ")");
  }

  std::vector<Finding>& out_;
  DupeWindow dupes_;
  int window_;
  std::size_t i_ = 0;
  Facts prev_;
};

std::string entry_message(const logfile::EntryProblem& p) {
  using logfile::EntryFault;
  std::string what;
  switch (p.fault) {
    case EntryFault::short_name:
      what = "member 1's full name has fewer than 5 characters";
      break;
    case EntryFault::birth_date:
      what = "member 1's date of birth is not written DD.MM.YY";
      break;
    case EntryFault::position:
      what = "position number " + std::to_string(p.value) + " is not 1 to 35";
      break;
    case EntryFault::claimed_points:
      what = "claimed points " + std::to_string(p.value) + " are not 1 to 400";
      break;
    case EntryFault::no_call:
      what = "the team call sign is blank or begins with a blank";
      break;
    case EntryFault::call_none:
      what = "the team call sign is NONE, which logbook takes as none";
      break;
  }
  return "entry check: " + what + " (logbook will not open the log)";
}

void check_file(const logfile::Decoded& decoded, std::vector<Finding>& out) {
  const logfile::Report& report = decoded.report;
  if (decoded.fault == logfile::Fault::too_many_lines)
    out.push_back({0, Severity::error,
                   std::to_string(report.lines.size()) + " log lines, more than the " +
                       std::to_string(logfile::kMaxLines) + " logbook loads; it refuses this file"});
  bool points_read = true;
  for (const logfile::EntryProblem& p : logfile::entry_problems(report)) {
    out.push_back({0, Severity::error, entry_message(p)});
    if (p.fault == logfile::EntryFault::claimed_points) points_read = false;
  }
  int points = logfile::entry_number(logfile::entry_value(report.rezult, logfile::kRezultValue));
  std::size_t contacts = count_contacts(report);
  if (points_read && static_cast<std::size_t>(points) != contacts)
    out.push_back({0, Severity::warning,
                   "claimed points " + std::to_string(points) + " differ from the " +
                       std::to_string(contacts) + " contact lines"});
}

}  // namespace

std::size_t count_contacts(const logfile::Report& report) {
  return static_cast<std::size_t>(
      // Through a lambda, so that the test is inlined rather than called through a pointer for each line.
      std::count_if(report.lines.begin(), report.lines.end(),
                    [](const logfile::Line& l) { return logfile::is_contact(l); }));
}

std::vector<Finding> check_report(const logfile::Decoded& decoded, const CheckOptions& options) {
  std::vector<Finding> out;
  check_file(decoded, out);
  const std::vector<Line>& lines = decoded.report.lines;
  LineChecker checker(out, lines.size(), options.dupe_window);
  for (std::size_t i = 0; i < lines.size(); ++i) checker.check(i, lines[i]);
  std::stable_sort(out.begin(), out.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return out;
}

}  // namespace report
