#include "report/export/csv.h"

#include <string_view>

#include "base/shown_name.h"
#include "report/cp866_text.h"

namespace report {

namespace {

// "-5", "+12", "-2.5", "-2.0%": a sign, digits, at most one point with digits after it, and a per cent sign
// at the end; nothing else.
bool is_signed_number(std::string_view s) {
  if (s.size() < 2 || (s[0] != '-' && s[0] != '+')) return false;
  s.remove_prefix(1);
  if (s.back() == '%') s.remove_suffix(1);
  const std::size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? std::string_view("0") : s.substr(point + 1);
  auto digits = [](std::string_view d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(whole) && digits(part);
}

}  // namespace

void append_csv_field(std::string& out, std::string_view utf8) {
  // A spreadsheet takes a cell that begins so for a formula (OWASP's CSV injection rule): the apostrophe
  // makes it text, and shows as nothing there. The character alone ("-", standard input's name) is text,
  // and so is a plain signed number ("-5", "-2.0%": the judge's scores and reductions), which a
  // spreadsheet reads as the number it is.
  const bool formula = utf8.size() > 1 &&
                       std::string_view("=+-@\t\r").find(utf8[0]) != std::string_view::npos &&
                       !is_signed_number(utf8);
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
    if (formula) out.push_back('\'');
    out.append(utf8);
    return;
  }
  out.push_back('"');
  if (formula) out.push_back('\'');
  for (char c : utf8) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string csv_header() {
  return "file,team,nn,time,call,received,sent\r\n";
}

std::string csv_rows(const ReportFile& file, bool contacts_only) {
  const logfile::Report& report = file.decoded.report;
  std::string team = cp866_to_utf8(logfile::team_call(report));
  std::string out;
  for (const logfile::Line& line : report.lines) {
    if (contacts_only && !logfile::is_contact(line)) continue;
    append_csv_field(out, base::shown_name(file.path));
    out.push_back(',');
    append_csv_field(out, team);
    for (std::size_t f = 0; f < 5; ++f) {
      out.push_back(',');
      std::string_view text = logfile::field_text(line, f);
      append_csv_field(out, cp866_to_utf8(f == 2 ? logfile::trim_right(text) : text));
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace report
