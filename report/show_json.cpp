#include "report/show_json.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "base/shown_name.h"
#include "logfile/entry_check.h"
#include "report/cp866_text.h"

namespace report {

using Json = nlohmann::ordered_json;

std::string show_json(const ReportFile& file) {
  const logfile::Report& report = file.decoded.report;
  Json j;
  j["file"] = base::shown_name(file.path);
  j["team"] = cp866_to_utf8(logfile::team_call(report));
  // The numbers as the entry check reads them (null where it reads none), the stored text beside them.
  auto number = [](const std::string& entry, std::size_t value_start) {
    std::optional<std::int16_t> n = logfile::read_entry_number(logfile::entry_value(entry, value_start));
    return n ? Json(*n) : Json(nullptr);
  };
  j["entry"] = {{"call_sign", cp866_to_utf8(entry_field(report.call, logfile::kCallValue))},
                {"position", number(report.position, logfile::kPositionValue)},
                {"position_text", cp866_to_utf8(entry_field(report.position, logfile::kPositionValue))},
                {"claimed_points", number(report.rezult, logfile::kRezultValue)},
                {"claimed_points_text", cp866_to_utf8(entry_field(report.rezult, logfile::kRezultValue))}};
  Json members = Json::array();
  for (const logfile::Member& m : report.members)
    members.push_back({{"full_name", cp866_to_utf8(record_field(m.full_name))},
                       {"birth_date", cp866_to_utf8(record_field(m.birth_date))},
                       {"qth", cp866_to_utf8(record_field(m.qth))},
                       {"rank", cp866_to_utf8(record_field(m.rank))},
                       {"call_sign", cp866_to_utf8(record_field(m.callsign))}});
  j["members"] = std::move(members);
  Json lines = Json::array();
  for (std::size_t i = 0; i < report.lines.size(); ++i) {
    const logfile::Line& line = report.lines[i];
    lines.push_back({{"line", i + 1},
                     {"nn", cp866_to_utf8(logfile::field_text(line, 0))},
                     {"time", cp866_to_utf8(logfile::field_text(line, 1))},
                     {"call", cp866_to_utf8(logfile::trim_right(logfile::field_text(line, 2)))},
                     {"received", cp866_to_utf8(logfile::field_text(line, 3))},
                     {"sent", cp866_to_utf8(logfile::field_text(line, 4))},
                     {"contact", logfile::is_contact(line)}});
  }
  j["lines"] = std::move(lines);
  return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace report
