#include "report/judge_csv.h"

#include "console/cp866.h"
#include "report/judge_columns.h"

namespace report::judge {

namespace {

std::string quoted(const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string out = "\"";
  for (char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

void row(std::string& out, const RankingRow& cells, const std::string& file, const std::string& reason) {
  for (const std::string& c : cells) out += quoted(c) + ",";
  out += quoted(file) + "," + quoted(reason) + "\r\n";
}

}  // namespace

std::string results_csv(const std::vector<Team>& teams, const Results& results) {
  std::string out;
  for (const ColumnInfo& c : kColumnInfo) out += std::string(c.name) + ",";
  out += "file,not_checked\r\n";
  for (int t : results.ranking) row(out, ranking_row(teams[t], results.teams[t]), teams[t].file, "");
  for (const Team& t : teams) {
    if (t.checked()) continue;
    RankingRow cells;
    cells[kCall] = con::cp866_to_utf8(t.call);
    row(out, cells, t.file, t.reason);
  }
  return out;
}

}  // namespace report::judge
