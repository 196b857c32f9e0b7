// The log in memory as a report value, the form in which the codec writes it and the entry check reads it.
#pragma once
#include "logfile/report.h"

namespace logbook {

// The members' records, the entry strings and the lines.
logfile::Report report_of_log();

}  // namespace logbook
