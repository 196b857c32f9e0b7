// Reverse logs, for the judges (ubn/NOT-SUBMITTED.txt): for each call that sent no report, its contacts as
// the teams that worked it logged them, in time order (each team's times corrected by its clock where that
// was estimated), with the serial each received from it; a serial out of order, or a relay link between
// two consecutive serials that does not hold, is listed under the call. No score depends on them.
#pragma once
#include <string>
#include <vector>

#include "report/judge/types.h"
#include "report/language.h"

namespace report::judge {

// The file's name in ubn/: never a team's UBN file, whose names hold no "-".
inline constexpr const char* kReverseLogFile = "NOT-SUBMITTED.txt";

// The whole file, UTF-8, lines ending in LF.
std::string reverse_logs_text(const std::vector<Team>& teams, const Results& results,
                              const Language& language = english());

}  // namespace report::judge
