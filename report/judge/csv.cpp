#include "report/judge/csv.h"

#include "base/shown_name.h"
#include "report/export/csv.h"
#include "report/judge/columns.h"
#include "report/judge/published.h"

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
  // For machines: in English whatever the publication's language, so that every language's file is one.
  Publication english_pub = pub;
  english_pub.language = english();
  const Published p = published(teams, results, Options{}, english_pub);
  std::string out(pub.bom ? kUtf8Bom : "");
  for (const ColumnInfo& c : kColumnInfo) out += std::string(c.name) + ",";
  out += "file,not_checked\r\n";
  for (std::size_t i = 0; i < p.rows.size(); ++i)
    row(out, p.rows[i], base::shown_name(teams[p.ranked[i]].file), "");
  for (const Outside& o : p.not_checked) {
    RankingRow cells;
    cells[kCall] = o.call;
    row(out, cells, o.file, o.text);
  }
  for (const Outside& o : p.not_judged) row(out, RankingRow{}, o.file, "not judged: " + o.text);
  return out;
}

}  // namespace report::judge
