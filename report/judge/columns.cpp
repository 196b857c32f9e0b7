#include "report/judge/columns.h"

#include <cstdio>

#include "base/text_format.h"
#include "report/cp866_text.h"
#include "report/judge/entry.h"
#include "report/judge/reasons.h"

namespace report::judge {

std::string percent(long long n, long long all, const Language& language) {
  if (all == 0) return {};
  return language.percent(100.0 * static_cast<double>(n) / static_cast<double>(all));
}

std::string reduction(long long claimed, long long score, const Language& language) {
  return claimed > 0 ? percent(claimed - score, claimed, language) : std::string();
}

std::string clock_cell(const TeamResult& result, const Language& language) {
  if (!result.clock_offset) return language.tr("not estimated");
  if (const auto& d = result.clock_drift)
    return base::format(language.tr("%s to %s"), offset_words(d->start_offset, language).c_str(),
                        offset_words(d->end_offset, language).c_str());
  return offset_words(*result.clock_offset, language);
}

std::string column_title(std::size_t column, const Language& language) {
  return language.tr(kColumnInfo[column].title.data());
}

RankingRow ranking_row(const Team& team, const TeamResult& result, const Language& language) {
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
          percent(t.cross_checked, t.lines, language),
          clock_cell(result, language),
          reduction(claimed_points(*team.report), t.score, language),
          n(t.score)};
}

}  // namespace report::judge
