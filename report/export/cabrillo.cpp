#include "report/export/cabrillo.h"

#include <cstdio>

#include "logfile/entry_check.h"
#include "report/cp866_text.h"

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
  line(out, "CLAIMED-SCORE: " +
                std::to_string(logfile::entry_number(entry_field(report.rezult, logfile::kRezultValue))));
  std::string ops = operators(report);
  if (!ops.empty()) line(out, "OPERATORS: " + ops);
  std::string name = ascii_text(record_field(report.members[0].full_name));
  if (!name.empty()) line(out, "NAME: " + name);
  std::string freq = settings.khz ? std::to_string(*settings.khz) : std::string(settings.band->cabrillo);
  std::string mode(mode_names(settings.mode).cabrillo);
  for (const ExportQso& q : log.qsos) line(out, qso_line(freq, mode, log.team, q));
  line(out, "END-OF-LOG:");
  return out;
}

}  // namespace report
