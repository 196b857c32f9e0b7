#include "report/judge/csv.h"

#include "base/shown_name.h"
#include "report/cp866_text.h"
#include "report/export/csv.h"
#include "report/judge/columns.h"

namespace report::judge {

namespace {

void row(std::string& out, const RankingRow& cells, const std::string& file, const std::string& reason) {
  for (const std::string& c : cells) {
    append_csv_field(out, c);
    out += ',';
  }
  append_csv_field(out, file);
  out += ',';
  append_csv_field(out, reason);
  out += "\r\n";
}

}  // namespace

std::string results_csv(const std::vector<Team>& teams, const Results& results, const Publication& pub) {
  std::string out(pub.bom ? kUtf8Bom : "");
  for (const ColumnInfo& c : kColumnInfo) out += std::string(c.name) + ",";
  out += "file,not_checked\r\n";
  for (int t : results.ranking)
    row(out, ranking_row(teams[t], results.teams[t]), base::shown_name(teams[t].file), "");
  for (const Team& t : teams) {
    if (t.checked()) continue;
    RankingRow cells;
    cells[kCall] = cp866_to_utf8(t.call);
    row(out, cells, base::shown_name(t.file), t.reason.english());
  }
  for (const NotJudged& n : pub.not_judged)
    row(out, RankingRow{}, base::shown_name(n.file), "not judged: " + n.reason.english());
  return out;
}

}  // namespace report::judge
