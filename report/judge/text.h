// The results as text: results.txt, and the summary and rules lines that every output shares.
#pragma once
#include <string>
#include <vector>

#include "report/judge/publication.h"
#include "report/judge/types.h"

namespace report::judge {

// "28 teams ranked, 2 reports not checked; 11234 contact lines, 96.1% confirmed"
std::string summary_line(const std::vector<Team>& teams, const Results& results, const base::Tr& tr);

// The scoring and matching rules the results were judged by, in one line.
std::string rules_line(const Options& options);

// "1 dupe", "2 dupes": n and the word for one or for many.
std::string count_of(long long n, const char* one, const char* many);

// The share of confirmed contact lines, as "96.1%".
std::string confirmed_share(const Tally& total);

// s padded with blanks to w characters (UTF-8 characters, as a fixed-width font sets them), on the left
// when right-aligned.
std::string padded(const std::string& s, std::size_t w, bool right = false);

// The title, and the date when given, a line each.
std::string heading_lines(const Publication& pub);

// The whole of results.txt, UTF-8, lines ending in LF: the title and date, the summary and the rules, the
// ranking as an aligned table, then the reports not checked, the files not judged and the notes on teams.
std::string results_text(const std::vector<Team>& teams, const Results& results, const Options& options,
                         const Publication& pub = {});

}  // namespace report::judge
