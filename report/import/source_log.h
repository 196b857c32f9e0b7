// A log from another program as its reader found it, before anything is fitted into a report: the
// entry's values with the input line each stood on, every contact's columns as text, the lines refused
// and the lines passed over. The Cabrillo and ADIF readers fill it; imported_report.h fits it into a
// report file's columns. What is said of a line or of the file is a base::Phrase, worded when it is
// written: on standard error in the locale's language, in a judge's publication in its own.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/phrase.h"

namespace report::import {

enum class Format { cabrillo, adif };

// "Cabrillo", "ADIF": the format as messages name it.
const char* format_title(Format format);

// A line of the input (from 1) and what is said of it, worded in each reader's language when written.
struct LineNote {
  std::size_t line = 0;
  base::Phrase text;
  bool contact = false;  // a contact that does not fit (else an entry value or a line passed over)
};

// A value of the entry and the input line it stood on (0 when not given).
struct SourceValue {
  std::string text;
  std::size_t line = 0;
  bool given() const { return line > 0; }
};

// One contact as the input gives it. time is empty when the input holds none.
struct SourceQso {
  std::size_t line = 0;
  std::string time;  // UTC, HHMM (ADIF's HHMMSS already cut to HHMM: the log counts minutes)
  std::string call;
  std::string sent, received;  // the exchanges as written
  std::string date;            // as written: YYYY-MM-DD (Cabrillo) or YYYYMMDD (ADIF)
  base::Phrase refused;        // why the reader could not take the line's columns apart; empty when it could
};

struct SourceLog {
  Format format = Format::cabrillo;
  SourceValue call;                    // CALLSIGN; STATION_CALLSIGN, else OPERATOR
  SourceValue claimed;                 // CLAIMED-SCORE
  std::vector<SourceValue> operators;  // OPERATORS' call signs; ADIF's OPERATOR beside STATION_CALLSIGN
  SourceValue name;                    // NAME; ADIF's MY_NAME
  std::vector<SourceQso> qsos;         // in the file's order
  std::vector<LineNote> refused;       // entry lines whose value cannot be read
  std::vector<LineNote> ignored;       // lines passed over (X-QSO:, after END-OF-LOG:, ...), with the reason
  base::Phrase error;                  // the file as a whole cannot be read: "line 3: ..."; else empty
};

}  // namespace report::import
