// The published results, built once: the ranked rows, each section of teams and files outside the
// ranking with its entries' reasons, the notes on teams, and the summary's counts, all in the publication's
// language. results.txt, results.csv, results.html and the UBN files only lay it out, so that each
// sentence is worded, and translated, in one place.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "report/judge/columns.h"
#include "report/judge/publication.h"
#include "report/judge/types.h"
#include "report/language.h"

namespace report::judge {

// A team or a file outside the ranking, or a note on a team.
struct Outside {
  std::size_t team = 0;  // its index among the teams (not for a file not judged)
  std::string call;      // UTF-8; empty for a file not judged
  std::string file;      // as shown
  std::string text;      // the reason, or the note
};

// What the summary line counts.
struct Counts {
  std::size_t ranked = 0, not_checked = 0;
  long long lines = 0, confirmed = 0;
};

struct Published {
  std::string heading, date;  // the date as its readers write it
  std::string summary, rules, settings;
  std::vector<int> ranked;  // the teams of the ranking, in order
  std::vector<RankingRow> rows;
  std::vector<Outside> not_checked, not_judged, notes;
  Counts counts;
};

Published published(const std::vector<Team>& teams, const Results& results, const Options& options,
                    const Publication& pub);

// "28 teams ranked, 2 reports not checked; 11234 contact lines, 96.1% confirmed"
std::string summary_line(const Counts& counts, const Language& language);
Counts counts_of(const std::vector<Team>& teams, const Results& results);

// The scoring and matching rules the results were judged by, in one line.
std::string rules_line(const Options& options, const Language& language = english());

}  // namespace report::judge
