// A report as a Cabrillo 3.0 log: START-OF-LOG: 3.0, the header (CREATED-BY, CONTEST, CALLSIGN,
// CATEGORY-OPERATOR: MULTI-OP, CATEGORY-BAND and CATEGORY-MODE from the settings' band and mode, the
// settings' CATEGORY-POWER, -STATION and -TRANSMITTER when given, CLAIMED-SCORE, CLUB, LOCATION and
// GRID-LOCATOR when given, OPERATORS, NAME, EMAIL and SOAPBOX lines when given), one QSO: line per contact in
// the template's columns (freq, mo, date, time, call sent, exchange sent, call received, exchange received),
// END-OF-LOG:. ASCII, lines ending in CR LF.
#pragma once
#include <string>

#include "logfile/report.h"
#include "report/export/contacts.h"
#include "report/export/options.h"

namespace report {

std::string cabrillo(const logfile::Report& report, const ExportLog& log, const ExportSettings& settings);

// The ASCII call signs of the members that have one, in member order: Cabrillo's OPERATORS.
std::string operators(const logfile::Report& report);

}  // namespace report
