#include "report/judge/html.h"

#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/cp866_text.h"
#include "report/judge/charts.h"
#include "report/judge/columns.h"
#include "report/judge/published.h"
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

// Russian clock notes run twice as long as the English ones ("сначала отстают на 1 мин, к концу спешат на
// 19 мин"): on a screen they wrap within their cell, so that the ranking keeps to a desktop's width.
constexpr const char* kRussianStyle = R"(@media screen {
  td.clock { white-space: normal; min-width: 8em; }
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
  const Published p = published(teams, results, options, pub);
  const Language& language = pub.language;
  const base::Tr& tr = language.tr;
  std::string s = "<!DOCTYPE html>\n<html lang=\"" + language.code +
                  "\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                  "<title>" +
                  xml_escape(p.heading) + "</title>\n<style>" + std::string(kStyle) +
                  (language.code == "ru" ? kRussianStyle : "") + "</style>\n</head>\n<body>\n<h1>" +
                  xml_escape(p.heading) + "</h1>\n";
  if (!p.date.empty()) s += "<p class=\"date\">" + xml_escape(p.date) + "</p>\n";
  s += "<p class=\"summary\">" + xml_escape(p.summary) + "</p>\n<p class=\"rules\">" + xml_escape(p.rules) +
       "</p>\n";

  s += "<h2>" + xml_escape(tr("Ranking")) + "</h2>\n<table class=\"ranking\">\n<thead><tr>";
  for (std::size_t c = 0; c < kColumns; ++c)
    s += cell("th", column_title(c, language), kColumnInfo[c].number);
  s += "</tr></thead>\n<tbody>\n";
  for (const RankingRow& row : p.rows) {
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

  const std::string file = xml_escape(tr("File")), reason = xml_escape(tr("Reason"));
  if (!p.not_checked.empty()) {
    s += "<h2>" + xml_escape(tr("Not checked")) + "</h2>\n<p>" +
         xml_escape(tr("Each counts as a report sent; contacts with it are credited unverified.")) +
         "</p>\n<table class=\"not-checked\">\n<thead><tr><th>" + xml_escape(column_title(kCall, language)) +
         "</th><th>" + file + "</th><th>" + reason + "</th></tr></thead>\n<tbody>\n";
    for (const Outside& o : p.not_checked)
      s += "<tr class=\"not-checked\">" + cell("td", o.call, false, "call") + cell("td", o.file, false) +
           cell("td", o.text, false) + "</tr>\n";
    s += "</tbody>\n</table>\n";
  }
  if (!p.not_judged.empty()) {
    s += "<h2>" + xml_escape(tr("Not judged")) + "</h2>\n<table class=\"not-judged\">\n<thead><tr><th>" +
         file + "</th><th>" + reason + "</th></tr></thead>\n<tbody>\n";
    for (const Outside& o : p.not_judged)
      s += "<tr>" + cell("td", o.file, false) + cell("td", o.text, false) + "</tr>\n";
    s += "</tbody>\n</table>\n";
  }
  if (!p.notes.empty()) {
    s += "<h2>" + xml_escape(tr("Notes")) + "</h2>\n<ul class=\"notes\">\n";
    for (const Outside& o : p.notes)
      s += "<li>" + xml_escape(o.call + " (" + o.file + "): " + o.text) + "</li>\n";
    s += "</ul>\n";
  }

  s += "<h2>" + xml_escape(tr("Claimed and credited points")) + "</h2>\n" +
       points_chart(teams, results, language) + "\n";

  RateScale scale = rate_scale(teams, results);
  s += "<h2>" + xml_escape(tr("Contacts per ten minutes")) + "</h2>\n<p>" +
       xml_escape(
           base::format(tr("Contact lines of each team in every ten minutes of the contest, on one scale "
                           "(the tallest bar: %d)."),
                        static_cast<int>(scale.peak))) +
       "</p>\n<div class=\"rates\">\n";
  for (int t : results.ranking)
    s += "<figure class=\"rate\"><figcaption>" + xml_escape(cp866_to_utf8(teams[t].call)) + "</figcaption>" +
         rate_chart(teams[t], results.teams[t], scale, language) + "</figure>\n";
  return s + "</div>\n</body>\n</html>\n";
}

}  // namespace report::judge
