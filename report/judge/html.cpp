#include "report/judge/html.h"

#include "base/shown_name.h"
#include "report/cp866_text.h"
#include "report/judge/charts.h"
#include "report/judge/columns.h"
#include "report/judge/text.h"

namespace report::judge {

namespace {

constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 14px; color: #111; margin: 1.5em; }
h1 { font-size: 1.6em; margin: 0 0 .2em; }
h2 { font-size: 1.2em; margin: 1.4em 0 .4em; border-bottom: 1px solid #999; }
p { margin: .2em 0; }
table { border-collapse: collapse; font-size: 13px; }
th, td { padding: 2px 5px; border-bottom: 1px solid #ddd; text-align: left; vertical-align: top; }
th { background: #eef2f7; border-bottom: 2px solid #888; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
tr.team td.call { font-weight: bold; }
table.ranking { font-size: 12px; }
table.ranking th, table.ranking td { padding: 2px 4px; }
td.members { font-size: 11px; min-width: 12em; }
td.clock { white-space: nowrap; }
p.date { font-size: 1.1em; margin: 0 0 .6em; }
svg.points { max-width: 100%; height: auto; }
svg.points text.value { font-size: 9px; fill: #444; }
svg.points line.zero { stroke: #444; }
svg text { font-size: 11px; fill: #222; }
svg.rate text { font-size: 9px; fill: #555; }
svg line { stroke: #888; }
svg .claimed { fill: #b9b9b9; }
svg .credited { fill: #2b6cb0; }
svg.rate path { fill: #2b6cb0; }
.rates { display: flex; flex-wrap: wrap; gap: 10px 18px; }
figure.rate { margin: 0; }
figure.rate figcaption { font-size: 11px; font-weight: bold; }
@media screen and (max-width: 700px) {
  body { margin: .6em; }
  table { display: block; overflow-x: auto; max-width: 100%; }
}
@page { size: A4 portrait; margin: 12mm 10mm; }
@media print {
  body { margin: 0; font-size: 9px; }
  h2 { break-after: avoid; }
  tr, figure.rate, svg.points g { break-inside: avoid; }
  table.ranking { width: 100%; font-size: 7.5px; }
  table.ranking th, table.ranking td { padding: 1px 2px; }
  table.ranking th { white-space: normal; }
  td.members { font-size: 7px; min-width: 9em; }
  td.clock { white-space: normal; }
  thead { display: table-header-group; }
}
)";

std::string cell(const std::string& tag, const std::string& text, bool number, const char* cls = nullptr) {
  std::string c = number ? "n" : "";
  if (cls) c += (c.empty() ? "" : " ") + std::string(cls);
  return "<" + tag + (c.empty() ? "" : " class=\"" + c + "\"") + ">" + xml_escape(text) + "</" + tag + ">";
}

}  // namespace

std::string results_html(const std::vector<Team>& teams, const Results& results, const Options& options,
                         const Publication& pub) {
  std::string s =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      xml_escape(pub.heading()) + "</title>\n<style>" + std::string(kStyle) +
      "</style>\n</head>\n<body>\n<h1>" + xml_escape(pub.heading()) + "</h1>\n";
  if (!pub.date.empty()) s += "<p class=\"date\">" + xml_escape(pub.date) + "</p>\n";
  s += "<p class=\"summary\">" + xml_escape(summary_line(teams, results, base::Tr::english())) +
       "</p>\n<p class=\"rules\">" + xml_escape(rules_line(options)) + "</p>\n";

  s += "<h2>Ranking</h2>\n<table class=\"ranking\">\n<thead><tr>";
  for (const ColumnInfo& c : kColumnInfo) s += cell("th", std::string(c.title), c.number);
  s += "</tr></thead>\n<tbody>\n";
  for (int t : results.ranking) {
    RankingRow row = ranking_row(teams[t], results.teams[t]);
    s += "<tr class=\"team\">";
    for (std::size_t c = 0; c < kColumns; ++c) {
      const char* cls = nullptr;
      if (c == kCall) cls = "call";
      if (c == kMembers) cls = "members";
      if (c == kClock) cls = "clock";
      s += cell("td", row[c], kColumnInfo[c].number, cls);
    }
    s += "</tr>\n";
  }
  s += "</tbody>\n</table>\n";

  bool any = false;
  for (const Team& t : teams) {
    if (t.checked()) continue;
    if (!any)
      s +=
          "<h2>Not checked</h2>\n<p>Each counts as a report sent; contacts with it are credited "
          "unverified.</p>\n"
          "<table class=\"not-checked\">\n<thead><tr><th>Call</th><th>File</th><th>Reason</th></tr></thead>\n"
          "<tbody>\n";
    any = true;
    s += "<tr class=\"not-checked\">" + cell("td", cp866_to_utf8(t.call), false, "call") +
         cell("td", base::shown_name(t.file), false) + cell("td", t.reason.english(), false) + "</tr>\n";
  }
  if (any) s += "</tbody>\n</table>\n";
  if (!pub.not_judged.empty()) {
    s += "<h2>Not judged</h2>\n<table "
         "class=\"not-judged\">\n<thead><tr><th>File</th><th>Reason</th></tr></thead>\n"
         "<tbody>\n";
    for (const NotJudged& n : pub.not_judged)
      s += "<tr>" + cell("td", base::shown_name(n.file), false) + cell("td", n.reason.english(), false) +
           "</tr>\n";
    s += "</tbody>\n</table>\n";
  }
  any = false;
  for (std::size_t t = 0; t < teams.size(); ++t) {
    if (pub.note(t).empty()) continue;
    if (!any) s += "<h2>Notes</h2>\n<ul class=\"notes\">\n";
    any = true;
    s += "<li>" +
         xml_escape(cp866_to_utf8(teams[t].call) + " (" + base::shown_name(teams[t].file) +
                    "): " + pub.note(t)) +
         "</li>\n";
  }
  if (any) s += "</ul>\n";

  s += "<h2>Claimed and credited points</h2>\n" + points_chart(teams, results) + "\n";

  RateScale scale = rate_scale(teams, results);
  s +=
      "<h2>Contacts per ten minutes</h2>\n<p>Contact lines of each team in every ten minutes of the contest, "
      "on one scale (the tallest bar: " +
      std::to_string(scale.peak) + ").</p>\n<div class=\"rates\">\n";
  for (int t : results.ranking)
    s += "<figure class=\"rate\"><figcaption>" + xml_escape(cp866_to_utf8(teams[t].call)) + "</figcaption>" +
         rate_chart(teams[t], results.teams[t], scale) + "</figure>\n";
  return s + "</div>\n</body>\n</html>\n";
}

}  // namespace report::judge
