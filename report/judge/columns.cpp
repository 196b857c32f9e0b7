#include "report/judge/columns.h"

#include <cstdio>

#include "report/cp866_text.h"
#include "report/judge/entry.h"
#include "report/judge/reasons.h"

namespace report::judge {

std::string percent(long long n, long long all) {
  if (all == 0) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f%%", 100.0 * static_cast<double>(n) / static_cast<double>(all));
  return buf;
}

std::string reduction(long long claimed, long long score) {
  return claimed > 0 ? percent(claimed - score, claimed) : std::string();
}

std::string clock_cell(const TeamResult& result) {
  if (!result.clock_offset) return "not estimated";
  if (const auto& d = result.clock_drift)
    return offset_words(d->start_offset) + " to " + offset_words(d->end_offset);
  return offset_words(*result.clock_offset);
}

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
          n(t.invalid),
          n(t.not_submitted),
          n(t.uniques),
          n(t.unverified),
          percent(t.cross_checked, t.lines),
          clock_cell(result),
          reduction(claimed_points(*team.report), t.score),
          n(t.score)};
}

}  // namespace report::judge
