#include "report/export/cabrillo.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "logfile/entry_check.h"
#include "report/cp866_text.h"
#include "report/export/cabrillo_header.h"

namespace report {

namespace {

void line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

// One QSO: line in the columns of the template: freq 5 right-aligned, mo 2, date, time, then call sent 13
// and exchange sent 6, call received 13 and exchange received 6, each left-aligned.
std::string qso_line(const std::string& freq, const std::string& mode, const std::string& team,
                     const ExportQso& q) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "QSO: %5s %-2s %s %s %-13s %-6s %-13s %s", freq.c_str(), mode.c_str(),
                date_text(q.utc.date, true).c_str(), time_text(q.utc.minutes).c_str(), team.c_str(),
                q.sent.c_str(), q.call.c_str(), q.received.c_str());
  return buf;
}

// A header line "TAG: value", left out when there is no value.
void tag(std::string& out, std::string_view name, std::optional<std::string_view> value) {
  if (value && !value->empty()) line(out, std::string(name) + ": " + std::string(*value));
}

}  // namespace

std::string operators(const logfile::Report& report) {
  std::string ops;
  for (const logfile::Member& m : report.members) {
    std::string call = ascii_call(record_field(m.callsign));
    if (call.empty()) continue;
    if (!ops.empty()) ops += ' ';
    ops += call;
  }
  return ops;
}

std::string cabrillo(const logfile::Report& report, const ExportLog& log, const ExportSettings& settings) {
  std::string out;
  line(out, "START-OF-LOG: 3.0");
  line(out, std::string("CREATED-BY: logbook-report ") + LOGBOOK_VERSION);
  if (!settings.contest.empty()) line(out, "CONTEST: " + settings.contest);
  line(out, "CALLSIGN: " + log.team);
  line(out, "CATEGORY-OPERATOR: MULTI-OP");
  tag(out, "CATEGORY-BAND", settings.band->category);
  tag(out, "CATEGORY-MODE", cabrillo_value(CabrilloList::mode, mode_names(settings.mode).option));
  tag(out, "CATEGORY-POWER", settings.power);
  tag(out, "CATEGORY-STATION", settings.station);
  tag(out, "CATEGORY-TRANSMITTER", settings.transmitter);
  line(out, "CLAIMED-SCORE: " +
                std::to_string(logfile::entry_number(entry_field(report.rezult, logfile::kRezultValue))));
  tag(out, "CLUB", settings.club);
  tag(out, "LOCATION", settings.location);
  tag(out, "GRID-LOCATOR", settings.grid_locator);
  tag(out, "OPERATORS", operators(report));
  tag(out, "NAME", ascii_text(record_field(report.members[0].full_name)));
  tag(out, "EMAIL", settings.email);
  for (const std::string& s : settings.soapbox) tag(out, "SOAPBOX", s);
  // Below 50 MHz the frequency in kHz where --freq gave it, else the band; from 50 MHz up the band's
  // designator, as Cabrillo 3.0 lists the column's values.
  std::string freq = settings.khz && !settings.band->designated() ? std::to_string(*settings.khz)
                                                                  : std::string(settings.band->cabrillo);
  std::string mode(mode_names(settings.mode).cabrillo);
  for (const ExportQso& q : log.qsos) line(out, qso_line(freq, mode, log.team, q));
  line(out, "END-OF-LOG:");
  return out;
}

}  // namespace report
