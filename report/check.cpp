#include "report/check.h"

#include <algorithm>
#include <optional>

#include "base/counted.h"
#include "base/text_format.h"
#include "logfile/entry_check.h"
#include "logfile/line_check.h"
#include "logfile/line_fields.h"
#include "report/cp866_text.h"

namespace report {

namespace {

using logfile::field_text;
using logfile::Line;

// The line check of logfile/ on every line, then the dupe rule on the contacts.
class LineChecker {
 public:
  LineChecker(std::vector<Finding>& out, std::size_t lines, int dupe_window, const base::Tr& tr)
      : tr(tr), out_(out), lines_(tr), dupes_(lines, dupe_window), window_(dupe_window) {}

  // Line i, after line i - 1 (when there is one) was checked.
  void check(std::size_t i, const Line& line) {
    const logfile::LineFacts& f = lines_.next(i, line, found_);
    if (!found_.empty()) [[unlikely]]
      take_found(i);
    if (f.contact)
      if (std::optional<Dupe> d = dupes_.next_contact(i, line, f.minutes)) add_dupe(i, line, *d);
  }

 private:
  [[gnu::cold]] void take_found(std::size_t i) {
    for (logfile::LineFinding& lf : found_) out_.push_back({i + 1, lf.severity, std::move(lf.message)});
    found_.clear();
  }

  [[gnu::cold]] void add_dupe(std::size_t i, const Line& line, const Dupe& d) {
    const std::string call = cp866_to_utf8(logfile::trim_right(field_text(line, 2)));
    const auto minutes = static_cast<unsigned long>(d.minutes), window = static_cast<unsigned long>(window_);
    out_.push_back(
        {i + 1, Severity::warning,
         base::format(tr.plural("dupe: %s again %lu minute after line %zu",
                                "dupe: %s again %lu minutes after line %zu", minutes),
                      call.c_str(), minutes, d.earlier + 1) +
             base::format(tr.plural(" (window %lu minute)", " (window %lu minutes)", window), window)});
  }

  const base::Tr& tr;
  std::vector<Finding>& out_;
  logfile::LineCheck lines_;
  std::vector<logfile::LineFinding> found_;
  DupeWindow dupes_;
  int window_;
};

std::string entry_message(const logfile::EntryProblem& p, const base::Tr& tr) {
  using logfile::EntryFault;
  std::string what;
  switch (p.fault) {
    case EntryFault::short_name:
      what = tr("member 1's full name has fewer than 5 characters");
      break;
    case EntryFault::birth_date:
      what = tr("member 1's date of birth is not written DD.MM.YY");
      break;
    case EntryFault::position:
      what = base::format(tr("position number %d is not 1 to 35"), p.value);
      break;
    case EntryFault::claimed_points:
      what = base::format(tr("claimed points %d are not 1 to 400"), p.value);
      break;
    case EntryFault::no_call:
      what = tr("the team call sign is blank or begins with a blank");
      break;
    case EntryFault::call_none:
      what = tr("the team call sign is NONE, which logbook takes as none");
      break;
  }
  return base::format(tr("entry check: %s (logbook will not open the log)"), what.c_str());
}

void check_file(const logfile::Decoded& decoded, std::vector<Finding>& out, const base::Tr& tr) {
  const logfile::Report& report = decoded.report;
  if (decoded.fault == logfile::Fault::too_many_lines)
    out.push_back({0, Severity::error,
                   base::format(tr("%zu log lines, more than the %zu logbook loads; it refuses this file"),
                                report.lines.size(), static_cast<std::size_t>(logfile::kMaxLines))});
  bool points_read = true;
  for (const logfile::EntryProblem& p : logfile::entry_problems(report)) {
    out.push_back({0, Severity::error, entry_message(p, tr)});
    if (p.fault == logfile::EntryFault::claimed_points) points_read = false;
  }
  int points = logfile::entry_number(logfile::entry_value(report.rezult, logfile::kRezultValue));
  std::size_t contacts = count_contacts(report);
  if (points_read && static_cast<std::size_t>(points) != contacts)
    out.push_back({0, Severity::warning,
                   base::format(tr.plural("claimed points %d differ from the %zu contact lines",
                                          "claimed points %d differ from the %zu contact lines", contacts),
                                points, contacts)});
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
  check_file(decoded, out, *options.tr);
  const std::vector<Line>& lines = decoded.report.lines;
  LineChecker checker(out, lines.size(), options.dupe_window, *options.tr);
  for (std::size_t i = 0; i < lines.size(); ++i) checker.check(i, lines[i]);
  std::stable_sort(out.begin(), out.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return out;
}

}  // namespace report
