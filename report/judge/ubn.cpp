#include "report/judge/ubn.h"

#include <cstdio>

#include "base/ascii.h"
#include "report/cp866_text.h"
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
  std::string out = "\n" + title + ": " + std::to_string(entries.size()) +
                    (entries.size() == 1 ? " line" : " lines") + "\n" + "Line  " +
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

std::string ubn_text(const std::vector<Team>& teams, const Results& results, int team,
                     const Options& options) {
  const Team& t = teams[team];
  std::string out = "UBN report of " + cp866_to_utf8(t.call) + " (" + t.file + ")\n";
  if (!t.checked())
    return out + "Not checked: " + t.reason +
           ". Contacts that other teams logged with this call sign are credited to them as unverified.\n";

  const TeamResult& r = results.teams[team];
  const Tally& n = r.tally;
  out += "Place " + std::to_string(r.place) + " of " + std::to_string(results.ranking.size()) + ", score " +
         std::to_string(n.score) + ": " + count_of(n.lines, "contact line", "contact lines") + ", " +
         std::to_string(n.confirmed) + " confirmed, " + std::to_string(n.nil) + " not in log, " +
         count_of(n.busted, "busted call", "busted calls") + ", " +
         count_of(n.wrong_exchange, "wrong exchange", "wrong exchanges") + ", " +
         count_of(n.dupes, "dupe", "dupes") + ", " + std::to_string(n.not_submitted) + " not submitted (" +
         std::to_string(n.uniques) + " unique), " + std::to_string(n.unverified) + " unverified\n" +
         rules_line(options) + "\n";

  std::vector<std::string> lost, listed;
  for (const LineVerdict& v : r.lines) {
    if (!credited(v, options))
      lost.push_back(entry(teams, team, v));
    else if (v.verdict != Verdict::confirmed)
      listed.push_back(entry(teams, team, v));
  }
  out += section("Not credited", lost);
  out += section("Credited, listed for the judges", listed);
  if (lost.empty() && listed.empty()) out += "\nEvery contact line confirmed.\n";
  return out;
}

}  // namespace report::judge
