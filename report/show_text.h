// The whole report as UTF-8 text for reading and printing, no line wider than 80 columns: the entry, the
// three members' five fields, and the log as a table with its line numbers.
#pragma once
#include <string>

#include "report/report_file.h"

namespace report {

inline constexpr std::size_t kTextColumns = 80;

// The text of a decoded report file, each line ending in LF.
std::string show_text(const ReportFile& file);

}  // namespace report
