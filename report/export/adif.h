// A report as an ADIF 3.1.4 file in its ADI form: a line of text, then the header fields ADIF_VER,
// PROGRAMID, PROGRAMVERSION and CREATED_TIMESTAMP and <EOH>; then one record per contact with CALL,
// QSO_DATE, TIME_ON, BAND and FREQ (MHz) when known, MODE, STX_STRING, SRX_STRING, STATION_CALLSIGN and
// CONTEST_ID when given, ended by <EOR>. Every field <NAME:length>value with its length in bytes; ASCII,
// lines ending in CR LF.
#pragma once
#include <ctime>
#include <string>

#include "report/export/contacts.h"
#include "report/export/options.h"

namespace report {

// created: the moment written as CREATED_TIMESTAMP (UTC).
std::string adif(const ExportLog& log, const ExportSettings& settings, std::time_t created);

}  // namespace report
