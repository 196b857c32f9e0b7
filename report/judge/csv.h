// The results as CSV (RFC 4180: comma-separated, fields quoted where they need it, lines ending in CR LF):
// a header row, a row per ranked team, then a row per report not checked with its file and reason.
#pragma once
#include <string>
#include <vector>

#include "report/judge/types.h"

namespace report::judge {

std::string results_csv(const std::vector<Team>& teams, const Results& results);

}  // namespace report::judge
