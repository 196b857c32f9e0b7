// logbook-report export --format cabrillo|adif|csv FILE [-o OUT]: a report's contacts for a contest
// sponsor (Cabrillo 3.0), a logbook (ADIF 3.1.4) or a spreadsheet (CSV).
#pragma once
#include "report/command.h"

namespace report {

Command add_export(CLI::App& parent);

}  // namespace report
