// What check finds in a decoded report: each finding an error or a warning on a log line (numbered from
// 1) or on the file as a whole (line 0), with a message that names the fault and, where there is one, the
// value the line should hold. The lines' findings are logfile's line check (line_check.h) and the dupe rule.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "base/tr.h"
#include "logfile/codec.h"
#include "logfile/dupe_window.h"
#include "logfile/line_check.h"

namespace report {

using logfile::Dupe;
using logfile::DupeWindow;
using logfile::find_dupes;
using logfile::kDefaultDupeWindow;
using logfile::Severity;

struct Finding {
  std::size_t line = 0;  // 0: the file as a whole
  Severity severity = Severity::error;
  std::string message;  // UTF-8
};

struct CheckOptions {
  int dupe_window = kDefaultDupeWindow;      // minutes
  const base::Tr* tr = &base::Tr::locale();  // the language of the messages
};

// Every finding, ordered by line: the file's own first, then each line's in the order of its columns.
std::vector<Finding> check_report(const logfile::Decoded& decoded, const CheckOptions& options);

// How many lines of a report are contacts (is_contact).
std::size_t count_contacts(const logfile::Report& report);

}  // namespace report
