#include "report/judge/invalid_line.h"

#include <string_view>

#include "base/ascii.h"
#include "logfile/line_check.h"
#include "logfile/line_fields.h"

namespace report::judge {

namespace {

// The faults of the line check that make a line invalid for the judge: those of its own columns. The
// number, the relay chain and the order of times are about the line before; the rest are warnings.
bool makes_invalid(logfile::LineFault f) {
  using logfile::LineFault;
  switch (f) {
    case LineFault::time_not_digits:
    case LineFault::time_invalid:
    case LineFault::call_blank:
    case LineFault::call_not_plain:
    case LineFault::received_not_digits:
    case LineFault::sent_not_digits:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool plain_call(std::string_view call) {
  for (char c : call) {
    auto b = static_cast<unsigned char>(c);
    if (!con::is_letter(b) && !con::is_digit(b)) return false;
  }
  return !call.empty();
}

bool may_be_invalid(const logfile::Line& line) {
  return !logfile::minutes_of_day(logfile::field_text(line, 1)) ||
         !plain_call(logfile::trim_right(logfile::field_text(line, 2))) ||
         !logfile::all_digits(logfile::field_text(line, 3)) ||
         !logfile::all_digits(logfile::field_text(line, 4));
}

std::string invalid_line_message(const logfile::Line& line, const base::Tr& tr) {
  if (!may_be_invalid(line)) return {};
  std::string out;
  for (const logfile::LineFinding& f : logfile::check_line(0, line, nullptr, tr)) {
    if (!makes_invalid(f.fault)) continue;
    if (!out.empty()) out += "; ";
    out += f.message;
  }
  return out;
}

}  // namespace report::judge
