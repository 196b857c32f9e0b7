// The report as data: one JSON object per file on one line (JSON Lines), fields named in English, strings
// in UTF-8.
#pragma once
#include <string>

#include "report/report_file.h"

namespace report {

// {"file", "team", "entry": {"call_sign", "position", "claimed_points"}, "members": [{"full_name",
// "birth_date", "qth", "rank", "call_sign"} x3], "lines": [{"line", "nn", "time", "call", "received",
// "sent", "contact"}]}, ending in LF. Entry and member values are the texts as held, trailing blanks
// trimmed; a file name that is not UTF-8 has its bad bytes replaced by U+FFFD.
std::string show_json(const ReportFile& file);

}  // namespace report
