#include "report/judge/ubn.h"

#include <cstdio>

#include "base/ascii.h"
#include "base/counted.h"
#include "base/shown_name.h"
#include "report/cp866_text.h"
#include "report/judge/columns.h"
#include "report/judge/entry.h"
#include "report/judge/reasons.h"
#include "report/judge/score.h"
#include "report/judge/text.h"

namespace report::judge {

namespace {

constexpr std::size_t kPartnerWidth = 4 + 1 + 4 + 2 + logfile::kLineLen;

std::string entry(const std::vector<Team>& teams, int team, const LineVerdict& v) {
  std::string partner;
  // The other line beside this one: the partner's, or for a dupe the own line it repeats.
  if (v.other.line >= 0) {
    const Team& p = teams[v.other.team];
    partner = padded(cp866_to_utf8(p.call), 4) + " " + padded(std::to_string(v.other.line + 1), 4, true) +
              "  " + line_text(p.report->lines[v.other.line]);
  }
  return padded(std::to_string(v.line + 1), 4, true) + "  " + line_text(teams[team].report->lines[v.line]) +
         "  " + padded(partner, kPartnerWidth) + "  " + verdict_reason(teams, team, v) + "\n";
}

std::string section(const std::string& title, const std::vector<std::string>& entries) {
  if (entries.empty()) return "";
  std::string out = "\n" + title + ": " +
                    base::counted(entries.size(), "line", "lines", base::Tr::english()) + "\n" + "Line  " +
                    padded("Own line", logfile::kLineLen) + "  " +
                    padded("Partner's line (or the line repeated)", kPartnerWidth) + "  Reason\n";
  for (const std::string& e : entries) out += e;
  return out;
}

}  // namespace

std::string ubn_file_name(const std::string& call) {
  std::string out;
  for (char c : call) {
    auto b = static_cast<unsigned char>(c);
    if (con::is_upper(b) || con::is_digit(b)) {
      out += c;
    } else if (con::is_lower(b)) {
      out += static_cast<char>(b - 'a' + 'A');
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    }
  }
  return out + ".txt";
}

UbnIndex ubn_index(const std::vector<Team>& teams, const Results& results) {
  UbnIndex index;
  index.lost_with.resize(teams.size());
  for (std::size_t t = 0; t < results.teams.size(); ++t) {
    const std::vector<LineVerdict>& lines = results.teams[t].lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LineVerdict& v = lines[i];
      if ((v.verdict == Verdict::nil || v.verdict == Verdict::busted) && v.other.team >= 0 &&
          v.other.team != static_cast<int>(t))
        index.lost_with[v.other.team].push_back({static_cast<int>(t), static_cast<int>(i)});
    }
  }
  return index;
}

std::string ubn_text(const std::vector<Team>& teams, const Results& results, int team,
                     const Options& options) {
  return ubn_text(teams, results, team, options, ubn_index(teams, results));
}

std::string ubn_text(const std::vector<Team>& teams, const Results& results, int team, const Options& options,
                     const UbnIndex& index, const Publication& pub) {
  const Team& t = teams[team];
  std::string out = "UBN report of " + cp866_to_utf8(t.call) + " (" + base::shown_name(t.file) +
                    (t.format.empty() ? "" : ", a " + t.format + " log") + ")\n";
  if (!pub.note(static_cast<std::size_t>(team)).empty())
    out += "Note: " + pub.note(static_cast<std::size_t>(team)) + "\n";
  if (!t.checked())
    return out + "Not checked: " + t.reason.english() +
           ". Contacts that other teams logged with this call sign are credited to them as unverified.\n";

  const TeamResult& r = results.teams[team];
  const Tally& n = r.tally;
  const long claimed = claimed_points(*t.report);
  out += "Place " + std::to_string(r.place) + " of " + std::to_string(results.ranking.size()) + ", score " +
         std::to_string(n.score) + ": " + count_of(n.lines, "contact line", "contact lines") + ", " +
         std::to_string(n.confirmed) + " confirmed, " + std::to_string(n.nil) + " not in log, " +
         count_of(n.busted, "busted call", "busted calls") + ", " +
         count_of(n.wrong_exchange, "wrong exchange", "wrong exchanges") + ", " +
         count_of(n.dupes, "dupe", "dupes") + ", " + count_of(n.invalid, "invalid line", "invalid lines") +
         ", " + std::to_string(n.not_submitted) + " not submitted (" + std::to_string(n.uniques) +
         " unique), " + std::to_string(n.unverified) + " unverified\n";
  out += "Claimed " + std::to_string(claimed) + ", score " + std::to_string(n.score);
  if (std::string cut = reduction(claimed, n.score); !cut.empty()) out += ", reduction " + cut;
  if (n.lines > 0)
    out += "; " + percent(n.cross_checked, n.lines) +
           " of the contact lines cross-checked (the partner's report was checked)";
  out += "\n";
  std::string clock = clock_note(r);
  out +=
      (clock.empty() ? "clock not estimated (" + count_of(r.clock_pairs, "contact", "contacts") +
                           " paired by the exchange, " + std::to_string(options.clock_min_pairs) + " needed)"
                     : clock) +
      "\n" + rules_line(options) + "\n";

  std::vector<std::string> lost, listed;
  for (const LineVerdict& v : r.lines) {
    if (!credited(v, options))
      lost.push_back(entry(teams, team, v));
    else if (v.verdict != Verdict::confirmed || v.minutes_off > 0)
      listed.push_back(entry(teams, team, v));
  }
  out += section("Not credited", lost);
  out += section("Credited, listed for the judges", listed);
  if (lost.empty() && listed.empty()) out += "\nEvery contact line confirmed.\n";

  const std::vector<LineRef>& others = index.lost_with[static_cast<std::size_t>(team)];
  if (!others.empty()) {
    out +=
        "\nWhat others lost with you: " + count_of(static_cast<long long>(others.size()), "line", "lines") +
        "\n" + padded("Team", 4) + " " + padded("Line", 4, true) + "  " +
        padded("Their line", logfile::kLineLen) + "  " + padded("Your line", 4 + 2 + logfile::kLineLen) +
        "  Reason\n";
    for (const LineRef& ref : others) {
      const Team& other = teams[ref.team];
      const LineVerdict& v = results.teams[ref.team].lines[ref.line];
      std::string yours;
      if (v.other.line >= 0)
        yours = padded(std::to_string(v.other.line + 1), 4, true) + "  " +
                line_text(t.report->lines[v.other.line]);
      out += padded(cp866_to_utf8(other.call), 4) + " " + padded(std::to_string(v.line + 1), 4, true) + "  " +
             line_text(other.report->lines[v.line]) + "  " + padded(yours, 4 + 2 + logfile::kLineLen) + "  " +
             verdict_reason(teams, ref.team, v) + "\n";
    }
  }
  return out;
}

}  // namespace report::judge
