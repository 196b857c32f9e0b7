#include "report/judge/columns.h"

#include "report/cp866_text.h"
#include "report/judge/entry.h"

namespace report::judge {

RankingRow ranking_row(const Team& team, const TeamResult& result) {
  const Tally& t = result.tally;
  auto n = [](long long v) { return std::to_string(v); };
  return {n(result.place),
          cp866_to_utf8(team.call),
          member_list(*team.report),
          n(position_number(*team.report)),
          n(claimed_points(*team.report)),
          n(t.lines),
          n(t.confirmed),
          n(t.nil),
          n(t.busted),
          n(t.wrong_exchange),
          n(t.dupes),
          n(t.not_submitted),
          n(t.uniques),
          n(t.unverified),
          n(t.score)};
}

}  // namespace report::judge
