#include "report/judge/ubn.h"

#include <cstdio>

#include "base/ascii.h"
#include "base/counted.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/cp866_text.h"
#include "report/judge/columns.h"
#include "report/judge/entry.h"
#include "report/judge/published.h"
#include "report/judge/reasons.h"
#include "report/judge/score.h"
#include "report/judge/text.h"

namespace report::judge {

namespace {

constexpr std::size_t kPartnerWidth = 4 + 1 + 4 + 2 + logfile::kLineLen;

std::string entry(const std::vector<Team>& teams, int team, const LineVerdict& v, const Language& language) {
  std::string partner;
  // The other line beside this one: the partner's, or for a dupe the own line it repeats.
  if (v.other.line >= 0) {
    const Team& p = teams[v.other.team];
    partner = padded(cp866_to_utf8(p.call), 4) + " " + padded(std::to_string(v.other.line + 1), 4, true) +
              "  " + line_text(p.report->lines[v.other.line]);
  }
  return padded(std::to_string(v.line + 1), 4, true) + "  " + line_text(teams[team].report->lines[v.line]) +
         "  " + padded(partner, kPartnerWidth) + "  " + verdict_reason(teams, team, v, language) + "\n";
}

std::string section(const std::string& title, const std::vector<std::string>& entries, const base::Tr& tr) {
  if (entries.empty()) return "";
  std::string out = "\n" + title + ": " + base::counted(entries.size(), "line", "lines", tr) + "\n" +
                    padded(tr("Line"), 4) + "  " + padded(tr("Own line"), logfile::kLineLen) + "  " +
                    padded(tr("Partner's line (or the line repeated)"), kPartnerWidth) + "  " + tr("Reason") +
                    "\n";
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
  const Language& language = pub.language;
  const base::Tr& tr = language.tr;
  auto count = [&](long long n, const char* one, const char* many) {
    return base::counted(static_cast<std::size_t>(n < 0 ? 0 : n), one, many, tr);
  };
  const Team& t = teams[team];
  std::string out =
      (t.format.empty() ? base::format(tr("UBN report of %s (%s)"), cp866_to_utf8(t.call).c_str(),
                                       base::shown_name(t.file).c_str())
                        : base::format(tr("UBN report of %s (%s, a %s log)"), cp866_to_utf8(t.call).c_str(),
                                       base::shown_name(t.file).c_str(), t.format.c_str())) +
      "\n";
  if (std::string note = pub.note(static_cast<std::size_t>(team)); !note.empty())
    out += base::format(tr("Note: %s"), note.c_str()) + "\n";
  if (!t.checked())
    return out +
           base::format(
               tr("Not checked: %s. Contacts that other teams logged with this call sign are credited to "
                  "them as unverified."),
               t.reason.in(tr).c_str()) +
           "\n";

  const TeamResult& r = results.teams[team];
  const Tally& n = r.tally;
  const long claimed = claimed_points(*t.report);
  out +=
      base::format(tr("Place %d of %zu, score %lld: %s, %d confirmed, %d not in log, %s, %s, %s, %s, %d not "
                      "submitted (%d unique), %d unverified"),
                   r.place, results.ranking.size(), static_cast<long long>(n.score),
                   count(n.lines, "contact line", "contact lines").c_str(), n.confirmed, n.nil,
                   count(n.busted, "busted call", "busted calls").c_str(),
                   count(n.wrong_exchange, "wrong exchange", "wrong exchanges").c_str(),
                   count(n.dupes, "dupe", "dupes").c_str(),
                   count(n.invalid, "invalid line", "invalid lines").c_str(), n.not_submitted, n.uniques,
                   n.unverified) +
      "\n";
  out += base::format(tr("Claimed %ld, score %lld"), claimed, static_cast<long long>(n.score));
  if (std::string cut = reduction(claimed, n.score, language); !cut.empty())
    out += base::format(tr(", reduction %s"), cut.c_str());
  if (n.lines > 0)
    out += base::format(tr("; %s of the contact lines cross-checked (the partner's report was checked)"),
                        percent(n.cross_checked, n.lines, language).c_str());
  out += "\n";
  std::string clock = clock_note(r, language);
  out += (clock.empty()
              ? base::format(tr("clock not estimated (%s paired by the exchange, %d needed)"),
                             count(r.clock_pairs, "contact", "contacts").c_str(), options.clock_min_pairs)
              : clock) +
         "\n" + rules_line(options, language) + "\n";

  std::vector<std::string> lost, listed;
  for (const LineVerdict& v : r.lines) {
    if (!credited(v, options))
      lost.push_back(entry(teams, team, v, language));
    else if (v.verdict != Verdict::confirmed || v.minutes_off > 0)
      listed.push_back(entry(teams, team, v, language));
  }
  out += section(tr("Not credited"), lost, tr);
  out += section(tr("Credited, listed for the judges"), listed, tr);
  if (lost.empty() && listed.empty()) out += std::string("\n") + tr("Every contact line confirmed.") + "\n";

  const std::vector<LineRef>& others = index.lost_with[static_cast<std::size_t>(team)];
  if (!others.empty()) {
    out += "\n" +
           base::format(tr("What others lost with you: %s"),
                        count(static_cast<long long>(others.size()), "line", "lines").c_str()) +
           "\n" + padded(tr("Team"), 4) + " " + padded(tr("Line"), 4, true) + "  " +
           padded(tr("Their line"), logfile::kLineLen) + "  " +
           padded(tr("Your line"), 4 + 2 + logfile::kLineLen) + "  " + tr("Reason") + "\n";
    for (const LineRef& ref : others) {
      const Team& other = teams[ref.team];
      const LineVerdict& v = results.teams[ref.team].lines[ref.line];
      std::string yours;
      if (v.other.line >= 0)
        yours = padded(std::to_string(v.other.line + 1), 4, true) + "  " +
                line_text(t.report->lines[v.other.line]);
      out += padded(cp866_to_utf8(other.call), 4) + " " + padded(std::to_string(v.line + 1), 4, true) + "  " +
             line_text(other.report->lines[v.line]) + "  " + padded(yours, 4 + 2 + logfile::kLineLen) + "  " +
             verdict_reason(teams, ref.team, v, language) + "\n";
    }
  }
  return out;
}

}  // namespace report::judge
