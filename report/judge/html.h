// The results as one self-contained HTML page (results.html): no script and nothing loaded from elsewhere,
// UTF-8, readable on screen and in print. It holds the ranking table, the reports not checked, the chart
// of claimed against credited points, and a small chart of each team's contacts per ten minutes.
#pragma once
#include <string>
#include <vector>

#include "report/judge/types.h"

namespace report::judge {

std::string results_html(const std::vector<Team>& teams, const Results& results, const Options& options);

}  // namespace report::judge
