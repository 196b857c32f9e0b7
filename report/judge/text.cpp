#include "report/judge/text.h"

#include <algorithm>
#include <cstdio>

#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/cp866_text.h"
#include "report/judge/columns.h"

namespace report::judge {

namespace {

// Characters of UTF-8 text, as a fixed-width font sets them.
std::size_t width(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string count_of(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string padded(const std::string& s, std::size_t w, bool right) {
  std::string blanks(w > width(s) ? w - width(s) : 0, ' ');
  return right ? blanks + s : s + blanks;
}

std::string confirmed_share(const Tally& total) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f%%", total.lines ? 100.0 * total.confirmed / total.lines : 0.0);
  return buf;
}

std::string summary_line(const std::vector<Team>& teams, const Results& results, const base::Tr& tr) {
  const std::size_t ranked = results.ranking.size();
  std::string s = base::format(tr.plural("%zu team ranked", "%zu teams ranked", ranked), ranked);
  if (teams.size() > ranked) {
    const std::size_t other = teams.size() - ranked;
    s += base::format(tr.plural(", %zu report not checked", ", %zu reports not checked", other), other);
  }
  const auto lines = static_cast<std::size_t>(results.total.lines);
  return s + base::format(
                 tr.plural("; %zu contact line, %s confirmed", "; %zu contact lines, %s confirmed", lines),
                 lines, confirmed_share(results.total).c_str());
}

std::string rules_line(const Options& o) {
  auto minutes = [](int n) { return count_of(n, "minute", "minutes"); };
  const bool uniques_counted = o.count_uniques.value_or(o.count_not_submitted);
  const char* uniques = uniques_counted == o.count_not_submitted ? ""
                        : uniques_counted                        ? " (uniques counted)"
                                                                 : " (uniques removed)";
  return count_of(o.points_per_qso, "point", "points") + " per credited contact, less " +
         std::to_string(o.nil_penalty) + " per not-in-log and " + std::to_string(o.busted_penalty) +
         " per busted call; time window " + minutes(o.time_window) + ", exchange window " +
         minutes(o.exchange_window) + ", dupe window " + minutes(o.dupe_window) + "; clock correction " +
         (o.clock_correction ? "on (from " + count_of(o.clock_min_pairs, "contact", "contacts") + ")"
                             : "off") +
         "; contacts with teams that sent no report " + (o.count_not_submitted ? "counted" : "removed") +
         uniques;
}

std::string heading_lines(const Publication& pub) {
  std::string out = pub.heading() + "\n";
  if (!pub.date.empty()) out += pub.date + "\n";
  return out;
}

std::string results_text(const std::vector<Team>& teams, const Results& results, const Options& options,
                         const Publication& pub) {
  // The members' names, the widest cells, go last.
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < kColumns; ++c)
    if (c != kMembers) order.push_back(c);
  order.push_back(kMembers);

  std::vector<RankingRow> rows;
  for (int t : results.ranking) rows.push_back(ranking_row(teams[t], results.teams[t]));
  std::array<std::size_t, kColumns> w{};
  for (std::size_t c = 0; c < kColumns; ++c) {
    w[c] = kColumnInfo[c].title.size();
    for (const RankingRow& r : rows) w[c] = std::max(w[c], width(r[c]));
  }

  std::string out = heading_lines(pub) + summary_line(teams, results, base::Tr::english()) + "\n" +
                    rules_line(options) + "\n";
  if (!pub.settings.empty()) out += base::shown_name(pub.settings) + "\n";
  out += "\n";
  auto emit = [&](const RankingRow& cells) {
    std::string line;
    for (std::size_t c : order) {
      if (!line.empty()) line += "  ";
      line += padded(cells[c], c == kMembers ? 0 : w[c], kColumnInfo[c].number);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  };
  RankingRow head;
  for (std::size_t c = 0; c < kColumns; ++c) head[c] = std::string(kColumnInfo[c].title);
  emit(head);
  for (const RankingRow& r : rows) emit(r);

  bool first = true;
  for (std::size_t t = 0; t < teams.size(); ++t) {
    if (teams[t].checked()) continue;
    if (first) out += "\nNot checked (each counts as a report sent; contacts with it are unverified)\n";
    first = false;
    out += "  " + padded(cp866_to_utf8(teams[t].call), 4) + "  " + base::shown_name(teams[t].file) + ": " +
           teams[t].reason.english() + "\n";
  }
  if (!pub.not_judged.empty()) {
    out += "\nNot judged\n";
    for (const NotJudged& n : pub.not_judged)
      out += "  " + base::shown_name(n.file) + ": " + n.reason.english() + "\n";
  }
  first = true;
  for (std::size_t t = 0; t < teams.size(); ++t) {
    if (pub.note(t).empty()) continue;
    if (first) out += "\nNotes\n";
    first = false;
    out += "  " + padded(cp866_to_utf8(teams[t].call), 4) + "  " + base::shown_name(teams[t].file) + ": " +
           pub.note(t) + "\n";
  }
  return out;
}

}  // namespace report::judge
