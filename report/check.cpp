#include "report/check.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "console/ascii.h"
#include "logfile/entry_check.h"
#include "logfile/line_fields.h"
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

// A field that the line's stored bytes do not wholly reach: the loader padded it with blanks.
bool is_cut(const Line& line, int f) {
  return logfile::kFieldStart[f] + logfile::kFieldWidth[f] > line.stored_length;
}

// A digit column that the line holds whole and all in digits.
std::optional<int> digit_field(const Line& line, int f) {
  if (is_cut(line, f)) return std::nullopt;
  return logfile::digits_value(field_text(line, f));
}

class LineChecker {
 public:
  LineChecker(const std::vector<Line>& lines, std::vector<Finding>& out) : lines_(lines), out_(out) {}

  void check(std::size_t i) {
    i_ = i;
    const Line& line = lines_[i];
    const Line* prev = i > 0 ? &lines_[i - 1] : nullptr;
    check_number(line, prev);
    check_time(line, prev);
    check_call(line);
    check_digits(line, kReceived);
    check_digits(line, kSent);
    if (prev != nullptr) check_chain(line, *prev);
    check_contact(line);
    check_length(line);
  }

 private:
  void add(Severity s, std::string message) { out_.push_back({i_ + 1, s, std::move(message)}); }

  void not_digits(const Line& line, int f, const char* how_many) {
    add(Severity::error,
        std::string(kFieldName[f]) + " " + quoted(field_text(line, f)) + " is not " + how_many + " digits");
  }

  void check_number(const Line& line, const Line* prev) {
    if (is_cut(line, kNN)) return;
    std::optional<int> nn = digit_field(line, kNN);
    if (!nn) return not_digits(line, kNN, "three");
    std::optional<int> expected;
    if (prev == nullptr)
      expected = 1;
    else if (std::optional<int> before = digit_field(*prev, kNN))
      expected = (*before + 1) % 1000;
    if (expected && *nn != *expected)
      add(Severity::error, "NN " + std::string(field_text(line, kNN)) + " should be " +
                               three_digits(*expected) +
                               (prev == nullptr ? " (the first line)" : " (one more than the line before)"));
  }

  void check_time(const Line& line, const Line* prev) {
    if (is_cut(line, kTime)) return;
    std::string_view text = field_text(line, kTime);
    if (!logfile::all_digits(text)) return not_digits(line, kTime, "four");
    std::optional<int> t = logfile::minutes_of_day(text);
    if (!t)
      return add(Severity::error, "Time " + std::string(text) + " is not a valid time (HHMM, 0000 to 2359)");
    if (prev == nullptr || is_cut(*prev, kTime)) return;
    std::optional<int> before = logfile::minutes_of_day(field_text(*prev, kTime));
    if (before && *t < *before)
      add(Severity::warning, "Time " + std::string(text) + " is earlier than " +
                                 std::string(field_text(*prev, kTime)) + " on the line before");
  }

  void check_call(const Line& line) {
    if (is_cut(line, kCall)) return;
    std::string_view call = logfile::trim_right(field_text(line, kCall));
    if (call.empty()) return add(Severity::error, "Call is blank");
    bool plain = std::all_of(call.begin(), call.end(), [](char c) {
      auto b = static_cast<unsigned char>(c);
      return con::is_letter(b) || con::is_digit(b);
    });
    if (!plain)
      add(Severity::error, "Call " + quoted(call) + " holds characters other than letters and digits");
  }

  void check_digits(const Line& line, int f) {
    if (!is_cut(line, f) && !logfile::all_digits(field_text(line, f))) not_digits(line, f, "six");
  }

  // Sent passes on the last three digits received on the line before and that line's serial plus one.
  void check_chain(const Line& line, const Line& prev) {
    std::optional<int> serial = digit_field(prev, kSent);
    if (!digit_field(line, kSent) || !digit_field(prev, kReceived) || !serial) return;
    std::string_view passed = field_text(prev, kReceived).substr(3);
    std::string expected = std::string(passed) + three_digits(*serial + 1);
    std::string_view sent = field_text(line, kSent);
    if (sent == expected) return;
    add(Severity::error, "relay chain broken: Sent " + std::string(sent) + " should be " + expected + " (" +
                             std::string(passed) + " received on line " + std::to_string(i_) + ", serial " +
                             three_digits(*serial) + " + 1)");
  }

  void check_contact(const Line& line) {
    if (logfile::is_contact(line)) return;
    if (logfile::is_empty_line(line))
      add(Severity::warning, "not a contact: the empty line that Enter leaves after the last contact");
    else
      add(Severity::warning, "not a contact: the keyword " + std::string(field_text(line, kCall)));
  }

  void check_length(const Line& line) {
    std::size_t n = line.stored_length;
    if (n > logfile::kLineLen) {
      add(Severity::warning,
          "the line holds " + std::to_string(n) + " characters; logbook keeps only the first 27");
    } else if (n < logfile::kLineLen) {
      std::string cut;
      for (int f = kNN; f <= kSent; ++f)
        if (is_cut(line, f)) cut += std::string(cut.empty() ? "" : ", ") + kFieldName[f];
      add(Severity::warning,
          "the line holds only " + std::to_string(n) + " of 27 characters (" + cut + " cut short)");
    }
  }

  const std::vector<Line>& lines_;
  std::vector<Finding>& out_;
  std::size_t i_ = 0;
};

std::string entry_message(const logfile::EntryProblem& p, const logfile::Report& report) {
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
      what = "the team call sign is blank";
      break;
    case EntryFault::call_begins_n:
      what = "the team call sign " +
             quoted(logfile::trim_right(logfile::entry_value(report.call, logfile::kCallValue))) +
             " begins with N, which logbook takes as none";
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
    out.push_back({0, Severity::error, entry_message(p, report)});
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
      std::count_if(report.lines.begin(), report.lines.end(), logfile::is_contact));
}

std::vector<Finding> check_report(const logfile::Decoded& decoded, const CheckOptions& options) {
  std::vector<Finding> out;
  check_file(decoded, out);
  const std::vector<Line>& lines = decoded.report.lines;
  LineChecker checker(lines, out);
  for (std::size_t i = 0; i < lines.size(); ++i) checker.check(i);
  for (const Dupe& d : find_dupes(decoded.report, options.dupe_window)) {
    std::string call(logfile::trim_right(field_text(lines[d.line], kCall)));
    out.push_back({d.line + 1, Severity::warning,
                   "dupe: " + cp866_to_utf8(call) + " again " +
                       counted(static_cast<std::size_t>(d.minutes), "minute") + " after line " +
                       std::to_string(d.earlier + 1) + " (window " +
                       counted(static_cast<std::size_t>(options.dupe_window), "minute") + ")"});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return out;
}

}  // namespace report
