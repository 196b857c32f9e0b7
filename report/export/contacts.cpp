#include "report/export/contacts.h"

#include "base/ascii.h"
#include "base/counted.h"
#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "logfile/line_fields.h"
#include "report/export/translit.h"

namespace report {

namespace {

std::string plain_column(std::string_view cp866) {
  std::string s = transliterate(cp866);
  for (char& c : s)
    if (!con::is_letter(static_cast<unsigned char>(c)) && !con::is_digit(static_cast<unsigned char>(c)))
      c = '?';
  return s;
}

}  // namespace

std::string ascii_call(std::string_view cp866) {
  std::string s = transliterate(cp866);
  for (char& c : s) {
    auto b = static_cast<unsigned char>(c);
    if (con::is_lower(b))
      c = static_cast<char>(b - 'a' + 'A');
    else if (!con::is_upper(b) && !con::is_digit(b) && c != '/')
      c = '?';
  }
  return s;
}

std::string ascii_text(std::string_view cp866) {
  std::string s = transliterate(cp866);
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

ExportLog export_log(const logfile::Report& report, std::chrono::year_month_day date, int offset_minutes) {
  ExportLog log;
  log.team = ascii_call(logfile::team_call(report));
  for (std::size_t i = 0; i < report.lines.size(); ++i) {
    const logfile::Line& line = report.lines[i];
    if (!logfile::is_contact(line)) continue;
    std::string where = base::format(_("line %zu: "), i + 1);
    std::string_view time = logfile::field_text(line, 1);
    std::optional<int> minutes = logfile::minutes_of_day(time);
    if (!minutes) {
      log.error = where + base::format(_("Time \"%s\" is not a valid HHMM"), transliterate(time).c_str());
      break;
    }
    std::string_view call = logfile::trim_right(logfile::field_text(line, 2));
    if (call.empty()) {
      log.error = where + _("Call is blank");
      break;
    }
    QsoTime utc = to_utc(date, *minutes, offset_minutes);
    if (int year = static_cast<int>(utc.date.year()); year < 1000 || year > 9999) {
      log.error =
          where + base::format(_("its UTC date falls in the year %d, which Cabrillo and ADIF write with "
                                 "four digits only"),
                               year);
      break;
    }
    log.qsos.push_back({i + 1, utc, ascii_call(call), plain_column(logfile::field_text(line, 3)),
                        plain_column(logfile::field_text(line, 4))});
  }
  if (!log.error.empty()) log.qsos.clear();
  log.left_out = count_left_out(report);
  return log;
}

LeftOut count_left_out(const logfile::Report& report) {
  LeftOut n;
  for (const logfile::Line& line : report.lines)
    if (!logfile::is_contact(line)) ++(logfile::is_empty_line(line) ? n.empty_lines : n.keyword_lines);
  return n;
}

std::string left_out_line(const std::string& path, const LeftOut& left_out) {
  std::size_t n = left_out.empty_lines + left_out.keyword_lines;
  if (n == 0) return {};
  std::string kinds;
  if (left_out.empty_lines > 0) kinds = base::counted(left_out.empty_lines, "empty line", "empty lines");
  if (left_out.keyword_lines > 0)
    kinds +=
        (kinds.empty() ? "" : ", ") + base::counted(left_out.keyword_lines, "keyword line", "keyword lines");
  return "logbook-report: " + base::shown_name(path) + ": " +
         base::format(base::Tr::locale().plural("%zu line left out, no contact (%s)",
                                                "%zu lines left out, no contact (%s)", n),
                      n, kinds.c_str());
}

}  // namespace report
