#include "report/judge/published.h"

#include "base/counted.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/cp866_text.h"

namespace report::judge {

Counts counts_of(const std::vector<Team>& teams, const Results& results) {
  Counts c;
  c.ranked = results.ranking.size();
  for (const Team& t : teams) c.not_checked += t.checked() ? 0 : 1;
  c.lines = results.total.lines;
  c.confirmed = results.total.confirmed;
  return c;
}

std::string summary_line(const Counts& c, const Language& language) {
  const base::Tr& tr = language.tr;
  std::string s = base::format(tr.plural("%zu team ranked", "%zu teams ranked", c.ranked), c.ranked);
  if (c.not_checked > 0)
    s += base::format(tr.plural(", %zu report not checked", ", %zu reports not checked", c.not_checked),
                      c.not_checked);
  const auto lines = static_cast<std::size_t>(c.lines);
  const double share =
      c.lines ? 100.0 * static_cast<double>(c.confirmed) / static_cast<double>(c.lines) : 0.0;
  return s + base::format(
                 tr.plural("; %zu contact line, %s confirmed", "; %zu contact lines, %s confirmed", lines),
                 lines, language.percent(share).c_str());
}

std::string rules_line(const Options& o, const Language& language) {
  const base::Tr& tr = language.tr;
  auto minutes = [&](int n) { return base::counted(static_cast<std::size_t>(n), "minute", "minutes", tr); };
  const bool uniques_counted = o.count_uniques.value_or(o.count_not_submitted);
  const char* uniques = uniques_counted == o.count_not_submitted ? ""
                        : uniques_counted                        ? tr(" (uniques counted)")
                                                                 : tr(" (uniques removed)");
  const std::string clock = o.clock_correction
                                ? base::format(tr.plural("on (from %zu contact)", "on (from %zu contacts)",
                                                         static_cast<unsigned long>(o.clock_min_pairs)),
                                               static_cast<std::size_t>(o.clock_min_pairs))
                                : std::string(tr("off"));
  return base::format(
      tr("%s per credited contact, less %d per not-in-log and %d per busted call; time window %s, "
         "exchange window %s, dupe window %s; clock correction %s; contacts with teams that sent "
         "no report %s%s"),
      base::counted(static_cast<std::size_t>(o.points_per_qso), "point", "points", tr).c_str(), o.nil_penalty,
      o.busted_penalty, minutes(o.time_window).c_str(), minutes(o.exchange_window).c_str(),
      minutes(o.dupe_window).c_str(), clock.c_str(), o.count_not_submitted ? tr("counted") : tr("removed"),
      uniques);
}

Published published(const std::vector<Team>& teams, const Results& results, const Options& options,
                    const Publication& pub) {
  const Language& language = pub.language;
  Published p;
  p.heading = pub.heading();
  p.date = language.date(pub.date);
  p.counts = counts_of(teams, results);
  p.summary = summary_line(p.counts, language);
  p.rules = rules_line(options, language);
  p.settings = pub.settings.in(language.tr);
  for (int t : results.ranking) {
    p.ranked.push_back(t);
    p.rows.push_back(ranking_row(teams[t], results.teams[t], language));
  }
  for (std::size_t t = 0; t < teams.size(); ++t) {
    if (teams[t].checked()) continue;
    p.not_checked.push_back(
        {t, cp866_to_utf8(teams[t].call), base::shown_name(teams[t].file), teams[t].reason.in(language.tr)});
  }
  for (const NotJudged& n : pub.not_judged)
    p.not_judged.push_back({0, "", base::shown_name(n.file), n.reason.in(language.tr)});
  for (std::size_t t = 0; t < teams.size(); ++t)
    if (std::string note = pub.note(t); !note.empty())
      p.notes.push_back({t, cp866_to_utf8(teams[t].call), base::shown_name(teams[t].file), note});
  return p;
}

}  // namespace report::judge
