// The log lines as CSV (RFC 4180: fields with a comma, quote or line end quoted, lines ending in CR LF),
// UTF-8: a header row, then one row per line with its file, team, nn, time, call, received and sent.
#pragma once
#include <string>
#include <string_view>

#include "report/report_file.h"

namespace report {

// Appends one field, quoted when it holds a comma, a quote or a line end (a quote doubled inside); a field
// that begins with =, +, -, @, a tab or a CR and holds more than that character gets a leading apostrophe,
// so that no spreadsheet runs it.
void append_csv_field(std::string& out, std::string_view utf8);

// UTF-8's byte-order mark, which tells a spreadsheet the file's character set (LibreOffice and Excel
// otherwise take a CSV file for the system's 8-bit one).
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// "file,team,nn,time,call,received,sent" and CR LF.
std::string csv_header();

// The rows of a decoded report file: every line, or only its contacts (is_contact).
std::string csv_rows(const ReportFile& file, bool contacts_only);

}  // namespace report
