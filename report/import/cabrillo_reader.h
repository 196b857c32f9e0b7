// Reading a Cabrillo log (3.0, and the 2.0 logs whose lines are the same): the tags of the header in any
// order and in either case, CALLSIGN, CLAIMED-SCORE, OPERATORS and NAME kept; each QSO: line taken apart
// into frequency, mode, date, time, call and exchange sent, call and exchange received and an optional
// transmitter number; X-QSO: lines, unknown lines and anything after END-OF-LOG: passed over and listed.
// Lines may end in CR LF or LF and carry trailing blanks. Values in, values out.
#pragma once
#include <string_view>

#include "report/import/source_log.h"

namespace report::import {

// Whether bytes begin (after a UTF-8 byte order mark and blank lines) with the START-OF-LOG: tag.
bool looks_like_cabrillo(std::string_view bytes);

SourceLog read_cabrillo(std::string_view bytes);

}  // namespace report::import
