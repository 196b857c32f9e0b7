// logbook-report import FILE: a Cabrillo or ADIF log from another program as a report file (TEAM.log)
// that the full-screen program loads and check reads as if keyed; what does not fit is refused by line.
#pragma once
#include "report/command.h"

namespace report {

Command add_import(CLI::App& parent);

}  // namespace report
