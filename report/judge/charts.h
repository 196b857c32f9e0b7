// The results page's charts as inline SVG: claimed against credited points per team, and each team's
// contact lines per ten minutes over the contest. Text in the charts is escaped for XML.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "report/judge/types.h"
#include "report/language.h"

namespace report::judge {

// s with &, <, >, " and ' written as character references.
std::string xml_escape(std::string_view s);

// One horizontal pair of bars per ranked team, in ranking order: the points claimed in its entry and the
// points credited (its score), each with its value at its end; a negative score runs left of the zero line.
std::string points_chart(const std::vector<Team>& teams, const Results& results,
                         const Language& language = english());

// The ten-minute buckets that the contest's contact lines with a valid time cover, on one scale for all
// teams.
struct RateScale {
  int first_minute = 0;  // the start of the first bucket, a multiple of ten
  int buckets = 0;       // 0 when no line has a valid time
  int peak = 0;          // the most contact lines of any team in any bucket
};
RateScale rate_scale(const std::vector<Team>& teams, const Results& results);

// One team's contact lines per ten minutes as a small bar chart on the shared scale, its title in language.
std::string rate_chart(const Team& team, const TeamResult& result, const RateScale& scale,
                       const Language& language = english());

}  // namespace report::judge
