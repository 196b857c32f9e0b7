#include "report/judge/score.h"

#include <algorithm>

#include "report/judge/match.h"

namespace report::judge {

namespace {

void count(Tally& t, const LineVerdict& v, const Options& options) {
  ++t.lines;
  switch (v.verdict) {
    case Verdict::confirmed:
      ++t.confirmed;
      break;
    case Verdict::wrong_exchange:
      ++t.wrong_exchange;
      break;
    case Verdict::busted:
      ++t.busted;
      break;
    case Verdict::nil:
      ++t.nil;
      break;
    case Verdict::dupe:
      ++t.dupes;
      break;
    case Verdict::unverified:
      ++t.unverified;
      break;
    case Verdict::not_submitted:
      ++t.not_submitted;
      break;
    case Verdict::invalid:
      ++t.invalid;
      break;
  }
  if (v.unique) ++t.uniques;
  if (v.verdict == Verdict::confirmed || v.verdict == Verdict::wrong_exchange ||
      v.verdict == Verdict::busted || v.verdict == Verdict::nil)
    ++t.cross_checked;
  if (credited(v, options)) ++t.credited;
}

void add(Tally& sum, const Tally& t) {
  sum.lines += t.lines;
  sum.confirmed += t.confirmed;
  sum.wrong_exchange += t.wrong_exchange;
  sum.busted += t.busted;
  sum.nil += t.nil;
  sum.dupes += t.dupes;
  sum.unverified += t.unverified;
  sum.not_submitted += t.not_submitted;
  sum.invalid += t.invalid;
  sum.uniques += t.uniques;
  sum.cross_checked += t.cross_checked;
  sum.credited += t.credited;
  sum.score += t.score;
}

}  // namespace

bool credited(const LineVerdict& v, const Options& options) {
  return v.verdict == Verdict::confirmed || v.verdict == Verdict::unverified ||
         (v.verdict == Verdict::not_submitted &&
          (v.unique ? options.count_uniques.value_or(options.count_not_submitted)
                    : options.count_not_submitted));
}

Results judge(const std::vector<Team>& teams, const Options& options) {
  Results r;
  r.teams = match_contacts(teams, options);
  for (std::size_t t = 0; t < teams.size(); ++t) {
    TeamResult& team = r.teams[t];
    if (!teams[t].checked()) continue;
    for (const LineVerdict& v : team.lines) count(team.tally, v, options);
    team.tally.score = static_cast<long long>(options.points_per_qso) * team.tally.credited -
                       static_cast<long long>(options.nil_penalty) * team.tally.nil -
                       static_cast<long long>(options.busted_penalty) * team.tally.busted;
    add(r.total, team.tally);
    r.ranking.push_back(static_cast<int>(t));
  }
  std::stable_sort(r.ranking.begin(), r.ranking.end(), [&](int a, int b) {
    if (r.teams[a].tally.score != r.teams[b].tally.score)
      return r.teams[a].tally.score > r.teams[b].tally.score;
    return teams[a].call < teams[b].call;
  });
  for (std::size_t i = 0; i < r.ranking.size(); ++i) {
    TeamResult& team = r.teams[r.ranking[i]];
    bool shares = i > 0 && r.teams[r.ranking[i - 1]].tally.score == team.tally.score;
    team.place = shares ? r.teams[r.ranking[i - 1]].place : static_cast<int>(i) + 1;
  }
  return r;
}

}  // namespace report::judge
