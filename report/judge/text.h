// The results as text: results.txt, laid out from the published results (published.h).
#pragma once
#include <string>
#include <vector>

#include "report/judge/publication.h"
#include "report/judge/types.h"

namespace report::judge {

// s padded with blanks to w characters (UTF-8 characters, as a fixed-width font sets them), on the left
// when right-aligned.
std::string padded(const std::string& s, std::size_t w, bool right = false);

// The whole of results.txt, UTF-8, lines ending in LF, in the publication's language: the title and date,
// the summary and the rules, the ranking as an aligned table, then the reports not checked, the files not
// judged and the notes on teams.
std::string results_text(const std::vector<Team>& teams, const Results& results, const Options& options,
                         const Publication& pub = {});

}  // namespace report::judge
