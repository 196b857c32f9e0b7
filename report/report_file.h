// Reading one report file for logbook-report: the file's bytes decoded with the key, or the reason it
// cannot be decoded, in words for a one-line message that names the file.
#pragma once
#include <string>

#include "logfile/codec.h"

namespace report {

enum class ReadFault {
  none,
  missing,         // no such file
  unreadable,      // cannot be opened or read (permission, I/O error, a directory)
  cut_in_records,  // the data ends inside the members' records
  cut_in_entries,  // the data ends inside the entry strings
  other_key,       // written with another scramble key
};

struct ReportFile {
  std::string path;
  logfile::Decoded decoded;  // meaningful when fault is none
  ReadFault fault = ReadFault::none;
  std::string reason;  // "No such file or directory", "written with another key", ...; empty when none
};

// Reads and decodes the file at path. Never throws for a bad file: the fault says what is wrong.
ReportFile read_report(const std::string& path, const logfile::Key& key);

}  // namespace report
