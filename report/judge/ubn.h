// A team's UBN report (ubn/CALL.txt): every contact line not credited, with the reason, its own line and the
// partner's line beside it, then the credited lines the judges list (unverified, not submitted, unique),
// so that a team can see its own errors.
#pragma once
#include <string>
#include <vector>

#include "report/judge/types.h"

namespace report::judge {

// The file name of a team's UBN report: its call sign with letters in upper case, each character other
// than a Latin letter or a digit written as %XX, then ".txt"; never a path.
std::string ubn_file_name(const std::string& call);

// The whole of team `team`'s UBN report, UTF-8, lines ending in LF.
std::string ubn_text(const std::vector<Team>& teams, const Results& results, int team,
                     const Options& options);

}  // namespace report::judge
