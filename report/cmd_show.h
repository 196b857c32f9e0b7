// logbook-report show FILE...: each report as text that fits 80 columns, as JSON Lines, or its log lines
// as CSV.
#pragma once
#include "report/command.h"

namespace report {

Command add_show(CLI::App& parent);

}  // namespace report
