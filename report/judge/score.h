// Scoring and ranking: each checked team's tally of classes, its score (points per credited contact, less
// the penalties for not-in-log and busted lines) and its place; equal scores share a place.
#pragma once
#include <vector>

#include "report/judge/types.h"

namespace report::judge {

// Whether a line of this class counts for its team.
bool credited(const LineVerdict& v, const Options& options);

// Judges the teams' reports: the classes of every contact line (match.h), the tallies, the scores and
// the ranking.
Results judge(const std::vector<Team>& teams, const Options& options);

}  // namespace report::judge
