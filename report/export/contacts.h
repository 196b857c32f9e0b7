// The contacts of a report as the ASCII exports write them: each contact line with its UTC date and time
// and its columns in plain ASCII, the lines that are no contact counted apart, and the reason when a
// contact cannot be written.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/report.h"
#include "report/export/qso_time.h"

namespace report {

struct ExportQso {
  std::size_t line = 0;  // its line number, from 1
  QsoTime utc;
  std::string call;      // the Call column, trailing blanks trimmed
  std::string received;  // the exchanges, six characters each
  std::string sent;
};

// The lines an export leaves out because they are no contact.
struct LeftOut {
  std::size_t empty_lines = 0;    // the empty line Enter leaves
  std::size_t keyword_lines = 0;  // ZEBU, DUP0 to DUP9
};

LeftOut count_left_out(const logfile::Report& report);

struct ExportLog {
  std::string team;  // the team call sign
  std::vector<ExportQso> qsos;
  LeftOut left_out;
  std::string error;  // "line 7: ..." when a contact cannot be written; qsos is then empty
};

// The log's contacts on `date`, their times moved from a zone offset_minutes east of UTC.
ExportLog export_log(const logfile::Report& report, std::chrono::year_month_day date, int offset_minutes);

// A call sign in the characters Cabrillo and ADIF take: transliterated, in capitals, every character but
// letters, digits and "/" written as "?".
std::string ascii_call(std::string_view cp866);

// Free text (a name) in ASCII: transliterated, blanks trimmed.
std::string ascii_text(std::string_view cp866);

// "FILE: 2 lines left out, no contact (1 empty line, 1 keyword line)" for standard error; "" for none.
std::string left_out_line(const std::string& path, const LeftOut& left_out);

}  // namespace report
