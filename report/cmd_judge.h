// logbook-report judge [OPTIONS] FILE|DIR...: cross-checks all teams' reports of a contest and writes the
// results (ranking as text, CSV and a page; a UBN report per team) into an output directory.
#pragma once
#include "report/command.h"

namespace report {

Command add_judge(CLI::App& parent);

}  // namespace report
