// A log from another program fitted into a report file's columns, never cut: each contact a log line
// (NN as the program numbers them, the time, the call, the received and the sent exchange), the entry's
// call sign and claimed points as the program's entry keeps them, member 1's name and the members' own
// call signs as the member form keeps them, the rest of the members' data empty. What does not fit is
// refused with its input line and the reason.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "logfile/report.h"
#include "report/import/source_log.h"

namespace report::import {

enum class Refused {
  fail,         // any refused line: nothing is to be written (Imported::report holds what fitted)
  skip,         // refused contacts and entry values left out; the rest written
  placeholder,  // each refused contact kept as a line with a blank Call, its reason in line_reasons (the
                // judge's invalid line)
};

struct Imported {
  Format format = Format::cabrillo;
  logfile::Report report;
  std::vector<LineNote> refused;           // by input line: entry values and contacts that do not fit
  std::vector<LineNote> ignored;           // lines passed over, from the reader
  std::vector<base::Phrase> line_reasons;  // with Refused::placeholder: per report line, empty or the reason
  std::size_t contacts = 0;                // contacts in the input, refused ones among them
  std::vector<std::string> dates;          // the contacts' UTC dates as written, each once, in file order
  base::Phrase error;     // the input cannot be read, or holds more contacts than a log: nothing to write
  bool too_many = false;  // the error is that count
};

Imported fit_report(const SourceLog& log, Refused refused);

// The entry strings as the program keeps them: its label, then the call sign in four places and a blank;
// the claimed points in three places; for the position (which Cabrillo and ADIF do not carry) and for a
// value not given, the program's first value.
std::string entry_call(std::string_view call);      // "" for none: "NONE"
std::string entry_points(std::string_view points);  // "" for none: " 0"
std::string entry_position();

}  // namespace report::import
