#include "report/judge/line_check.h"

#include <string_view>

#include "base/ascii.h"
#include "logfile/line_fields.h"
#include "report/check.h"

namespace report::judge {

namespace {

bool plain_call(std::string_view call) {
  for (char c : call) {
    auto b = static_cast<unsigned char>(c);
    if (!con::is_letter(b) && !con::is_digit(b)) return false;
  }
  return !call.empty();
}

}  // namespace

bool may_be_invalid(const logfile::Line& line) {
  return !logfile::minutes_of_day(logfile::field_text(line, 1)) ||
         !plain_call(logfile::trim_right(logfile::field_text(line, 2))) ||
         !logfile::all_digits(logfile::field_text(line, 3)) ||
         !logfile::all_digits(logfile::field_text(line, 4));
}

std::string invalid_line_message(const logfile::Line& line) {
  if (!may_be_invalid(line)) return {};
  // The line checked alone, as the first of a log numbered right: of its errors, only those of its own
  // columns remain (the number, the relay chain and the order of times need the line before).
  logfile::Decoded alone;
  logfile::Line first = line;
  first.text[0] = '0';
  first.text[1] = '0';
  first.text[2] = '1';
  alone.report.lines.push_back(first);
  std::string out;
  for (const Finding& f : check_report(alone, CheckOptions{})) {
    if (f.line != 1 || f.severity != Severity::error) continue;
    if (!out.empty()) out += "; ";
    out += f.message;
  }
  return out;
}

}  // namespace report::judge
