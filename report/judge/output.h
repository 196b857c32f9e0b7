// Writing the results into the output directory: results.txt, results.csv and results.html, each through
// a temporary file and a rename, and ubn/ with one report per team, made whole in a temporary directory and
// then put in the place of the old one, so that no file of an earlier run is left in it.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "report/judge/types.h"

namespace report::judge {

// Writes everything into dir (made when missing). Returns "" when done, else a message naming the path
// that could not be written and why; the results of an earlier run are then left as they were, unless the
// failure came while replacing them.
std::string write_results(const std::string& dir, const std::vector<Team>& teams, const Results& results,
                          const Options& options, const std::function<void(std::size_t done)>& progress);

}  // namespace report::judge
