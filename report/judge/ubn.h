// A team's UBN report (ubn/CALL.txt): its claim, score, reduction, the share of its lines cross-checked and
// its clock; every contact line not credited, with the reason, its own line and the partner's line beside
// it; the credited lines the judges list (unverified, not submitted, unique); and what other teams lost with
// it (their lines naming it judged not in log, or busted), so that a team can see its own errors.
#pragma once
#include <string>
#include <vector>

#include "report/judge/publication.h"
#include "report/judge/types.h"

namespace report::judge {

// The file name of a team's UBN report: its call sign with letters in upper case, each character other
// than a Latin letter or a digit written as %XX, then ".txt"; never a path.
std::string ubn_file_name(const std::string& call);

// Per team, the other teams' lines that lost with it: judged not in log with this team as the Call, or
// busted with this team as the one really worked. Each as the other team and the index into its verdicts.
struct UbnIndex {
  std::vector<std::vector<LineRef>> lost_with;
};
UbnIndex ubn_index(const std::vector<Team>& teams, const Results& results);

// The whole of team `team`'s UBN report, UTF-8, lines ending in LF.
std::string ubn_text(const std::vector<Team>& teams, const Results& results, int team, const Options& options,
                     const UbnIndex& index, const Publication& pub = {});

// The same, with the index made for it (for one team; writing all, make the index once).
std::string ubn_text(const std::vector<Team>& teams, const Results& results, int team,
                     const Options& options);

}  // namespace report::judge
