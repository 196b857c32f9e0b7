// The results as one self-contained HTML page (results.html): no script and nothing loaded from elsewhere,
// UTF-8, in English (lang="en"), readable on screen and printed on A4 portrait with every ranking column. It
// holds the title and date, the ranking table, the reports not checked, the files not judged, the notes on
// teams, the chart of claimed against credited points, and a small chart of each team's contacts per ten
// minutes.
#pragma once
#include <string>
#include <vector>

#include "report/judge/publication.h"
#include "report/judge/types.h"

namespace report::judge {

std::string results_html(const std::vector<Team>& teams, const Results& results, const Options& options,
                         const Publication& pub = {});

}  // namespace report::judge
