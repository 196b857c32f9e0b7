#include "report/export/adif.h"

#include <cstdio>
#include <string_view>

namespace report {

namespace {

// One field <NAME:length>value, after a blank when the line holds one already.
void field(std::string& out, std::string_view name, std::string_view value) {
  if (!out.empty() && out.back() != '\n') out += ' ';
  out += '<';
  out += name;
  out += ':';
  out += std::to_string(value.size());
  out += '>';
  out += value;
}

std::string mhz(int khz) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%d.%03d", khz / 1000, khz % 1000);
  return buf;
}

std::string timestamp(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d %H%M%S", &tm);
  return buf;
}

}  // namespace

std::string adif(const ExportLog& log, const ExportSettings& settings, std::time_t created) {
  std::string out = "ADIF export of the report of team " + log.team + " by logbook-report\r\n";
  field(out, "ADIF_VER", "3.1.4");
  out += "\r\n";
  field(out, "PROGRAMID", "logbook-report");
  out += "\r\n";
  field(out, "PROGRAMVERSION", LOGBOOK_VERSION);
  out += "\r\n";
  field(out, "CREATED_TIMESTAMP", timestamp(created));
  out += "\r\n<EOH>\r\n";
  std::string band = settings.band != nullptr ? std::string(settings.band->name) : std::string();
  std::string freq = settings.khz ? mhz(*settings.khz) : std::string();
  std::string_view mode = mode_names(settings.mode).adif;
  for (const ExportQso& q : log.qsos) {
    field(out, "CALL", q.call);
    field(out, "QSO_DATE", date_text(q.utc.date, false));
    field(out, "TIME_ON", time_text(q.utc.minutes));
    if (!band.empty()) field(out, "BAND", band);
    if (!freq.empty()) field(out, "FREQ", freq);
    field(out, "MODE", mode);
    field(out, "STX_STRING", q.sent);
    field(out, "SRX_STRING", q.received);
    field(out, "STATION_CALLSIGN", log.team);
    if (!settings.contest.empty()) field(out, "CONTEST_ID", settings.contest);
    out += " <EOR>\r\n";
  }
  return out;
}

}  // namespace report
