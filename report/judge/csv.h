// The results as CSV (RFC 4180: comma-separated, fields quoted where they need it, lines ending in CR LF):
// a header row, a row per ranked team, then a row per report not checked with its file and reason, and one
// per file not judged ("not judged: replaced by ..."). Every cell goes through the shared CSV cell writer,
// which also keeps a cell from being taken for a spreadsheet formula.
#pragma once
#include <string>
#include <vector>

#include "report/judge/publication.h"
#include "report/judge/types.h"

namespace report::judge {

std::string results_csv(const std::vector<Team>& teams, const Results& results, const Publication& pub = {});

}  // namespace report::judge
