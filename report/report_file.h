// Reading one report file for logbook-report: the file's bytes decoded with the key, or the reason it
// cannot be decoded, in words for a one-line message that names the file.
#pragma once
#include <string>
#include <string_view>

#include "logfile/codec.h"

namespace report {

enum class ReadFault {
  none,
  missing,         // no such file
  unreadable,      // cannot be opened or read (permission, I/O error, a directory, no regular file)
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

// Decodes bytes already read from path, with the same faults as read_report for what they hold.
ReportFile decode_report(const std::string& path, std::string_view bytes, const logfile::Key& key);

// The one line for standard error that names a file which cannot be decoded and why:
// "logbook-report: PATH: REASON".
std::string fault_line(const ReportFile& file);

}  // namespace report
