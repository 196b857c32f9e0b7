// Writing the results: results.txt, results.csv, results.html and ubn/ with one report per team, built
// whole as a new set beside the results directory and swapped in at once (results_set.h).
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "report/judge/publication.h"
#include "report/judge/results_set.h"
#include "report/judge/types.h"

namespace report::judge {

// Writes the whole set into dir (made when missing). Returns "" when done, else a message naming the path
// that could not be written and why; the results of an earlier run then stand as they were. When the old
// set came to hold a file the judge did not write while the run was building, it is kept whole and
// *kept_aside names where.
std::string write_results(const std::string& dir, const std::vector<Team>& teams, const Results& results,
                          const Options& options, const Publication& pub,
                          const std::function<void(std::size_t done)>& progress, SwapOptions swap = {},
                          std::string* kept_aside = nullptr);

}  // namespace report::judge
