#include "report/export/csv.h"

#include <string_view>

#include "base/shown_name.h"
#include "report/cp866_text.h"

namespace report {

void append_csv_field(std::string& out, std::string_view utf8) {
  // A spreadsheet takes a cell that begins so for a formula (OWASP's CSV injection rule): the apostrophe
  // makes it text, and shows as nothing there. The character alone ("-", standard input's name) is text.
  const bool formula =
      utf8.size() > 1 && std::string_view("=+-@\t\r").find(utf8[0]) != std::string_view::npos;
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
