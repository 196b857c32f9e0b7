// Reading an ADIF file in its ADI form (ADIF 3.1.4, and the 2.x files of the same form): a header of
// free text and fields ended by <EOH> where the file has one, then records of fields
// <NAME:LENGTH[:TYPE]>value each ended by <EOR>. Names in either case, fields in any order, lengths
// counted in bytes, text between fields passed over. A record gives CALL, TIME_ON, STX_STRING (else STX),
// SRX_STRING (else SRX) and QSO_DATE; STATION_CALLSIGN (else OPERATOR) the entry's call sign, OPERATOR
// beside STATION_CALLSIGN the members' own call signs, MY_NAME member 1's name. Values in, values out.
#pragma once
#include <string_view>

#include "report/import/source_log.h"

namespace report::import {

// Whether bytes look like an ADI file: they begin with a field, or hold an <EOH>.
bool looks_like_adif(std::string_view bytes);

SourceLog read_adif(std::string_view bytes);

}  // namespace report::import
