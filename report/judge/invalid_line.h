// Which contact lines the judge sets aside as invalid: those with an error of check's line check (Time not
// HHMM, a Call of other characters than letters and digits, Received or Sent not six digits), and the
// message check gives for it.
#pragma once
#include <string>
#include <string_view>

#include "base/tr.h"
#include "logfile/report.h"

namespace report::judge {

// Whether a Call (trailing blanks aside) is letters and digits only, and not blank.
bool plain_call(std::string_view call);

// A quick test run on every line: false when the line surely has none of those errors; true when it may
// have one (the message then decides).
bool may_be_invalid(const logfile::Line& line);

// Check's messages for the line's errors of that kind, joined by "; "; empty when it has none.
std::string invalid_line_message(const logfile::Line& line, const base::Tr& tr = base::Tr::english());

}  // namespace report::judge
